// libraries-check FONT: renders a line of text with SDL2_ttf, asks SDL2_mixer for its OGG and MP3
// decoders and runs a query through SQLite; prints what it got and exits non-zero on a failure.
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Returns the exit status, so that main can report a failure and leave in one statement.
int Fail(const char* what, const char* why) {
    std::printf("%s: %s\n", what, why);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return Fail("usage", "libraries-check FONT");
    // This is the version of the library actually linked, asked for at run time. The SDL2_ttf and
    // SDL2_mixer numbers printed further down are macros from the headers used to compile.
    SDL_version linked;
    SDL_GetVersion(&linked);
    std::printf("SDL2 %d.%d.%d\n", linked.major, linked.minor, linked.patch);

    if (TTF_Init() != 0) return Fail("SDL2_ttf", TTF_GetError());
    TTF_Font* font = TTF_OpenFont(argv[1], 24);
    if (!font) return Fail("SDL2_ttf", TTF_GetError());
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, "LOADING...", SDL_Color{255, 255, 255, 255});
    if (!text || text->w <= 0 || text->h <= 0) return Fail("SDL2_ttf", "no text rendered");
    std::printf("SDL2_ttf %d.%d.%d: text %dx%d\n", SDL_TTF_MAJOR_VERSION, SDL_TTF_MINOR_VERSION,
                SDL_TTF_PATCHLEVEL, text->w, text->h);
    // The size has been printed by now. The font has to be closed before TTF_Quit shuts the
    // library down.
    SDL_FreeSurface(text);
    TTF_CloseFont(font);
    TTF_Quit();

    const int wanted = MIX_INIT_OGG | MIX_INIT_MP3;
    // Mix_Init returns the set of decoders that are ready, which may be only some of those asked
    // for, so both bits are checked.
    if ((Mix_Init(wanted) & wanted) != wanted) return Fail("SDL2_mixer", Mix_GetError());
    std::printf("SDL2_mixer %d.%d.%d: OGG and MP3 decoders\n", SDL_MIXER_MAJOR_VERSION,
                SDL_MIXER_MINOR_VERSION, SDL_MIXER_PATCHLEVEL);
    Mix_Quit();

    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) return Fail("SQLite", "cannot open a database");
    // Starts at a wrong value: if the query fails or yields no row, the callback never runs and
    // the comparison with 42 catches it.
    int answer = 0;
    sqlite3_exec(
        db, "SELECT 6 * 7",
        [](void* out, int, char** values, char**) {
            *static_cast<int*>(out) = std::atoi(values[0]);
            // Zero tells SQLite to carry on; any other value would abort the query.
            return 0;
        },
        &answer, nullptr);
    sqlite3_close(db);
    if (answer != 42) return Fail("SQLite", "wrong query result");
    std::printf("SQLite %s: query ok\n", sqlite3_libversion());
    return 0;
}
