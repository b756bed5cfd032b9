#pragma once
// The page's save folder: IndexedDB behind the file system at kFolder. The page's script
// (web/save.js) mounts it and copies it in before main runs, so the game starts from the saved
// progress; Changed copies the folder back after a file in it was written, one copy at a time
// (changes made during a copy are taken by one more copy when it ends). The page also copies it
// when it is hidden.
//
//   rt::BrowserSave save;
//   rt::FileStore store(save.File("progress.kv"), [&] { save.Changed(store.Path()); });
#include <string>

namespace rt {

class BrowserSave {
public:
    static constexpr const char* kFolder = "/save";

    // A file of the save folder.
    std::string File(const std::string& name) const;
    // Why the browser keeps nothing for this page (no IndexedDB, storage refused), or "".
    std::string LoadProblem() const;
    // `path` was written: it is copied to IndexedDB with the next copy of the folder.
    void Changed(const std::string& path);
    // Every change so far is in IndexedDB: no copy waits or runs, and the last one succeeded.
    bool Synced() const;
    // Copies made so far.
    int Copies() const;
};

}  // namespace rt
