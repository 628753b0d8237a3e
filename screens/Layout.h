// Where each screen's controls stand: the one table of their places, which the screens build their geometry
// from and which the layout printer hands to the tests that click the real program. Plain C++, no Qt.
#pragma once

#include "rules/GameState.h"
#include "rules/Race.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace screens::layout {

// A control's objectName, short enough for a fixed buffer, so that a table can be built at compile time.
class Name {
public:
    constexpr Name() = default;
    constexpr Name(const char* text) { append(text); }
    constexpr Name(const char* prefix, int number)  // "Label" and 9 give "Label9"
    {
        append(prefix);
        char digits[12] = {};
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        while (count > 0)
            m_text[m_size++] = digits[--count];
    }

    constexpr std::string_view view() const { return {m_text.data(), m_size}; }
    constexpr bool empty() const { return m_size == 0; }

private:
    constexpr void append(const char* text)
    {
        while (*text != '\0')
            m_text[m_size++] = *text++;
    }

    std::array<char, 24> m_text{};
    std::size_t m_size = 0;
};

// A control and its place within its parent, another control of the same screen or (no parent) the window.
// A width or height of 0 is the control's own: a label as large as its caption from that corner.
struct Control {
    Name name;
    Name parent;
    int left, top, width, height;

    // The place as the toolkit's rectangle (QRect, which this header does not know).
    template <class Rect>
    constexpr Rect rect() const
    {
        return Rect(left, top, width, height);
    }
};

// A screen: the tests' name for it, its client size (0 x 0: it fills the screen) and its controls.
template <std::size_t N>
struct Screen {
    std::string_view key;
    int width, height;
    std::array<Control, N> controls;

    // The control of that name; there is none only by a mistake in the table, which stops the program.
    constexpr const Control& operator[](std::string_view name) const
    {
        for (const Control& control : controls)
            if (control.name.view() == name)
                return control;
        throw std::logic_error("a control missing from its screen's layout table");
    }

    template <class Rect>
    constexpr Rect rect(std::string_view name) const
    {
        return (*this)[name].template rect<Rect>();
    }
};

// Every name stands once in its screen, and every parent is a control listed before its children.
template <std::size_t N>
constexpr bool wellFormed(const Screen<N>& screen)
{
    for (std::size_t i = 0; i < N; ++i) {
        const Control& control = screen.controls[i];
        bool parentBefore = control.parent.empty();
        for (std::size_t j = 0; j < i; ++j) {
            if (screen.controls[j].name.view() == control.name.view())
                return false;
            parentBefore = parentBefore || screen.controls[j].name.view() == control.parent.view();
        }
        if (control.name.empty() || !parentBefore)
            return false;
    }
    return true;
}

// The main menu fills the screen; the panel's place is where it starts, before the window's size moves it
// into the middle, and the title's width is the window's.
inline constexpr Screen<5> kMenu{"menu", 0, 0, {{
    {"Panel1", {}, 64, 96, 190, 160},
    {"BTGo", "Panel1", 31, 16, 130, 50},
    {"BtAbout", "Panel1", 31, 72, 130, 33},
    {"BtClose", "Panel1", 31, 112, 130, 33},
    {"Image1", {}, 72, 16, 488, 73},
}}};

// The player set-up screen: the count in two columns filled column by column, then a name field for each
// player with its caption to the left.
inline constexpr Screen<15> kUser{"set-up", 231, 217, {{
    {"RadioGroup1", {}, 14, 8, 203, 57},
    {"RadioGroup1Item1", "RadioGroup1", 8, 16, 90, 17},
    {"RadioGroup1Item2", "RadioGroup1", 8, 34, 90, 17},
    {"RadioGroup1Item3", "RadioGroup1", 104, 16, 90, 17},
    {"RadioGroup1Item4", "RadioGroup1", 104, 34, 90, 17},
    {"Label1", {}, 31, 72, 0, 14},
    {"Label2", {}, 31, 96, 0, 14},
    {"Label3", {}, 31, 120, 0, 14},
    {"Label4", {}, 31, 144, 0, 14},
    {"Edit1", {}, 79, 72, 121, 22},
    {"Edit2", {}, 79, 96, 121, 22},
    {"Edit3", {}, 79, 120, 121, 22},
    {"Edit4", {}, 79, 144, 121, 22},
    {"BtGo", {}, 40, 184, 75, 25},
    {"BTClose", {}, 120, 184, 75, 25},
}}};

// The betting screen's four player boxes hold the same controls, numbered box by box: horses 1 to 5 of box b
// are RadioButton(5b - 4) to RadioButton(5b), its stake field Edit(b); its labels are numbered as below.
struct BetBox {
    int left, top;
    int betLabel, availableLabel;  // "Bet :" and "Available :"
    int firstRatio, firstPrefix;   // the five odds and the five "1 - " before them, horse 1 first
    const char* money;             // the money label
};
inline constexpr std::array<BetBox, rules::kPlayers> kBetBoxes = {{
    {25, 8, 1, 2, 9, 29, "Lamoney1"},
    {217, 8, 3, 4, 14, 34, "LaMoney2"},
    {25, 144, 5, 6, 19, 44, "LaMoney3"},
    {217, 144, 7, 8, 24, 39, "Lamoney4"},
}};

// Go and Back, then each box and what it holds: a row of the box for each horse, then the bottom line.
constexpr auto betControls()
{
    std::array<Control, 2 + rules::kPlayers * (5 + 3 * rules::kHorses)> made{};
    std::size_t n = 0;
    made[n++] = {"BtGo", {}, 136, 280, 75, 25};
    made[n++] = {"BTClose", {}, 216, 280, 75, 25};
    for (int b = 1; b <= rules::kPlayers; ++b) {
        const BetBox& box = kBetBoxes[static_cast<std::size_t>(b - 1)];
        const Name in("BoxBet", b);
        made[n++] = {in, {}, box.left, box.top, 185, 130};
        for (int h = 1; h <= rules::kHorses; ++h) {
            made[n++] = {Name("RadioButton", (b - 1) * rules::kHorses + h), in, 24, 16 * h - 1, 65, 17};
            made[n++] = {Name("Label", box.firstPrefix + h - 1), in, 104, 16 * h, 0, 14};
            made[n++] = {Name("Label", box.firstRatio + h - 1), in, 120, 16 * h, 0, 14};
        }
        made[n++] = {Name("Label", box.betLabel), in, 8, 104, 0, 14};
        made[n++] = {Name("Edit", b), in, 33, 101, 48, 22};
        made[n++] = {Name("Label", box.availableLabel), in, 88, 104, 0, 14};
        made[n++] = {box.money, in, 144, 104, 0, 14};
    }
    return made;
}
inline constexpr Screen<betControls().size()> kBet{"betting", 427, 321, betControls()};

// The race screen: the track, its lane lines (in the order they were drawn) and the start line, the lane
// captions, the horses at the start, the finish post, and Go, Pause and Back sharing one place below.
inline constexpr Screen<22> kRun{"race", 427, 321, {{
    {"Panel1", {}, 8, 8, 411, 273},
    {"Bevel1", "Panel1", 3, 64, 381, 9},
    {"Bevel2", "Panel1", 3, 154, 381, 9},
    {"Bevel3", "Panel1", 3, 109, 381, 9},
    {"Bevel4", "Panel1", 3, 199, 381, 9},
    {"Bevel5", "Panel1", 3, 18, 381, 9},
    {"Bevel6", "Panel1", 3, 246, 381, 9},
    {"Bevel7", "Panel1", 3, 18, 14, 230},
    {"Label1", "Panel1", 164, 33, 0, 0},
    {"Label2", "Panel1", 164, 81, 0, 0},
    {"Label3", "Panel1", 164, 129, 0, 0},
    {"Label4", "Panel1", 164, 169, 0, 0},
    {"Label5", "Panel1", 164, 217, 0, 0},
    {"Image1", "Panel1", rules::kStartPosition, 25, rules::kHorseWidths[0], 33},
    {"Image2", "Panel1", rules::kStartPosition, 71, rules::kHorseWidths[1], 33},
    {"Image3", "Panel1", rules::kStartPosition, 116, rules::kHorseWidths[2], 33},
    {"Image4", "Panel1", rules::kStartPosition, 160, rules::kHorseWidths[3], 33},
    {"Image5", "Panel1", rules::kStartPosition, 207, rules::kHorseWidths[4], 33},
    {"Shape1", "Panel1", rules::kFinishLine, 2, 9, 271},
    {"BTRun", {}, 176, 284, 75, 25},
    {"Btpush", {}, 176, 284, 75, 25},
    {"BTClose", {}, 176, 285, 75, 25},
}}};

// The thank-you screen; its two labels take their captions' size once it is shown.
inline constexpr Screen<6> kIntro{"thank-you", 272, 128, {{
    {"Button1", {}, 25, 88, 75, 25},
    {"Button2", {}, 103, 88, 75, 25},
    {"Label1", {}, 104, 42, 104, 16},
    {"Label2", {}, 200, 64, 56, 14},
    {"SpeedButton1", {}, 16, 24, 73, 57},
    {"Shape1", {}, 8, 16, 89, 73},
}}};

static_assert(wellFormed(kMenu) && wellFormed(kUser) && wellFormed(kBet) && wellFormed(kRun) && wellFormed(kIntro));

}  // namespace screens::layout
