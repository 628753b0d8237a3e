// Prints each screen's layout table as JSON, for the tests that click the real program:
// {"<screen>": {"size": [width, height], "controls": {"<name>": [parent or null, left, top, width, height]}}}.
// A size of 0 x 0 is a screen that fills the display; a width or height of 0 is the control's own.
#include "screens/Layout.h"

#include <cstdio>
#include <string_view>

namespace {

void print(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

template <std::size_t N>
void printScreen(const screens::layout::Screen<N>& screen, bool last)
{
    print("  \"");
    print(screen.key);
    std::printf("\": {\"size\": [%d, %d], \"controls\": {\n", screen.width, screen.height);
    for (std::size_t i = 0; i < N; ++i) {
        const screens::layout::Control& control = screen.controls[i];
        print("    \"");
        print(control.name.view());
        print("\": [");
        if (control.parent.empty()) {
            print("null");
        } else {
            print("\"");
            print(control.parent.view());
            print("\"");
        }
        std::printf(", %d, %d, %d, %d]%s\n", control.left, control.top, control.width, control.height,
                    i + 1 < N ? "," : "");
    }
    print(last ? "  }}\n" : "  }},\n");
}

}  // namespace

int main()
{
    using namespace screens::layout;
    print("{\n");
    printScreen(kMenu, false);
    printScreen(kUser, false);
    printScreen(kBet, false);
    printScreen(kRun, false);
    printScreen(kIntro, true);
    print("}\n");
    return std::fflush(stdout) == 0 ? 0 : 1;
}
