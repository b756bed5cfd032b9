#pragma once
#include <functional>
#include <string>

#include "runtime/Assets.h"

// The message of the AssetError that `action` throws, or "" when it throws none.
inline std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const rt::AssetError& error) {
        return error.what();
    }
    return "";
}
