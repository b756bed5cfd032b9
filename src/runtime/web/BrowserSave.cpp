#include "runtime/web/BrowserSave.h"

#include <emscripten/emscripten.h>

namespace {

// Writes the problem into `out` (at most `size` bytes with the closing zero).
EM_JS(void, truckload_save_problem, (char* out, int size), {
    var problem = Module.truckloadSave ? Module.truckloadSave.problem : 'the page has no save script';
    stringToUTF8(problem, out, size);
});

// A copy takes a file whose time differs from the one copied last, so each write gets a time
// of its own, even two in one millisecond.
EM_JS(void, truckload_save_changed, (const char* path), {
    var save = Module.truckloadSave;
    if (!save) return;
    var time = Math.max(Date.now(), save.stamp + 1);
    save.stamp = time;
    try {
        FS.utime(UTF8ToString(path), time, time);
    } catch (e) {
    }
    save.sync();
});

EM_JS(int, truckload_save_synced, (),
      { return Module.truckloadSave && Module.truckloadSave.synced() ? 1 : 0; });

EM_JS(int, truckload_save_copies, (), { return Module.truckloadSave ? Module.truckloadSave.copies : 0; });

}  // namespace

namespace rt {

std::string BrowserSave::File(const std::string& name) const {
    return std::string(kFolder) + "/" + name;
}

std::string BrowserSave::LoadProblem() const {
    char text[512] = {};
    truckload_save_problem(text, static_cast<int>(sizeof text));
    return text;
}

void BrowserSave::Changed(const std::string& path) {
    truckload_save_changed(path.c_str());
}

bool BrowserSave::Synced() const {
    return truckload_save_synced() != 0;
}

int BrowserSave::Copies() const {
    return truckload_save_copies();
}

}  // namespace rt
