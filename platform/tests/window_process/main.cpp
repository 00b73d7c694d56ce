// A game-like process for the tests that need one of their own: opens the platform's audio output and a
// shown window, prints the backends that serve them ("video sdl audio pulled"), then pumps messages as a
// frame loop would until the process is ended, or returns at once when given "once".
#include <windows.h>

#include <cstdio>
#include <cstring>

#include <kavo_platform/testing.h>

namespace test = kavo_platform::test;

int main(int argc, char** argv)
{
    const bool audio_sdl = test::audio_backend() == test::Audio_Backend::sdl;
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = &DefWindowProcA;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "KAVOPROCESS";
    RegisterClassA(&window_class);
    const HWND hwnd = CreateWindowExA(0, "KAVOPROCESS", "kavo process", WS_POPUP | WS_VISIBLE, 100, 80, 64, 48, nullptr,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!hwnd)
        return 1;
    const bool video_sdl = test::video_backend() == test::Video_Backend::sdl;
    std::printf("video %s audio %s\n", video_sdl ? "sdl" : "headless", audio_sdl ? "sdl" : "pulled");
    std::fflush(stdout);
    if (argc > 1 && std::strcmp(argv[1], "once") == 0)
        return 0;
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(1);
    }
}
