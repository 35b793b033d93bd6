#pragma once

// The board's geometry, in pixels of the drawing surface: where the rows, the
// texts and the erasures go. A rectangle excludes its right column and bottom
// row.
namespace zufra {

struct BoardPoint {
    int x;
    int y;
};

struct BoardRect {
    int left;
    int top;
    int right;
    int bottom;
};

namespace board {

// The band of row 1, 2 or 3: 80, 104, 128.
constexpr int rowTop(int row)
{
    return 56 + 24 * row;
}

// The cell of a row's count, at the left of its band.
inline constexpr int kCountLeft = 50;
inline constexpr int kCountRight = 100;
inline constexpr int kCountHeight = 16;

// The chips of a row, square, from the left of the band on.
inline constexpr int kChipLeft = 124;
inline constexpr int kChipPitch = 10;
inline constexpr int kChipSize = 8;

inline constexpr BoardPoint kPromptAt{50, 152};
inline constexpr BoardRect kPromptClearAtMove{50, 152, 300, 176};
inline constexpr BoardRect kPromptClearAtEnd{50, 152, 250, 176}; // after a win or an empty start
inline constexpr BoardPoint kResultAt{150, 128};
inline constexpr BoardRect kResultClear{150, 128, 350, 152};
inline constexpr BoardPoint kRequestAt{130, 128};
inline constexpr BoardPoint kRowMessageAt{50, 176};
inline constexpr BoardRect kRowMessageClear{50, 176, 300, 200};
// What ClearBoard erases: row 3 from its count cell on and the three message
// lines below it.
inline constexpr BoardRect kMessageAreaClear{50, 128, 400, 200};

} // namespace board
} // namespace zufra
