#pragma once
// The page convention shared by the game's pages: a page is open exactly while its content
// node is active, opening an open page changes nothing, and every opening is noted with the
// page manager.
#include <string>

namespace rt {
class Node;
}

namespace PageContent {

bool IsOpen(const rt::Node* content);
// Activates the content and notes the page; false when it was already open (or unwired).
bool Open(rt::Node* content, const std::string& pageName);
// Deactivates the content; false when it was already closed (or unwired).
bool Close(rt::Node* content);

}  // namespace PageContent
