// The snake game's image in the emulator, played with scripted buttons: the
// title, a game's start, turns that never reverse the snake, steering to the
// food and eating it, the crash into the frame and the title after it, the
// best of two games, the system menu over a game and over its end screen, and
// a long mashing of every button without a fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "emulator_run.hpp"
#include "panel_text.hpp"
#include "scratch_folder.hpp"

namespace {

using emulator_run::Panel;
using panel_text::shows;
using panel_text::showsCentred;

// The game's screen as its player sees it: a bar of text on top, below it a
// frame around 27 × 20 cells of 8 pixels, cell (0, 0) at pixel (2, 14).
constexpr int kWidth = 220, kHeight = 176;
constexpr int kColumns = 27, kRows = 20, kCell = 8, kLeft = 2, kTop = 14;
constexpr uint16_t kBlack = 0x0000, kField = 0x0841, kFrame = 0x7BEF, kWhite = 0xFFFF;
constexpr uint16_t kBody = 0x07E0, kHead = 0xFFE0, kFood = 0xF800, kOrange = 0xFD20;
constexpr uint16_t kMenuBackground = 0x1002;
// The snake starts with its head in the middle, heading right, one cell a
// step every 150 ms at score 0.
constexpr int kStartColumn = 13, kStartRow = 10;
constexpr double kStepMs = 150;
// When the title sees A go down, a game starts within a few milliseconds.
constexpr double kStartPress = 1000;

struct Cell {
    int column, row;
    bool operator==(const Cell& o) const { return column == o.column && row == o.row; }
};

uint16_t at(const Panel& p, int x, int y) { return p[y * kWidth + x]; }
uint16_t colourOf(const Panel& p, Cell c) {
    return at(p, kLeft + c.column * kCell + 3, kTop + c.row * kCell + 3);
}

std::vector<Cell> cellsOf(const Panel& p, uint16_t colour) {
    std::vector<Cell> cells;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            if (colourOf(p, {column, row}) == colour) cells.push_back({column, row});
    return cells;
}

int count(const Panel& p, uint16_t colour) {
    int n = 0;
    for (uint16_t pixel : p) n += pixel == colour;
    return n;
}

// A game in progress: the frame, a field with one head, its body and food.
void expectAGame(const Panel& p, int bodyCells) {
    EXPECT_EQ(at(p, kLeft - 1, kTop - 1), kFrame);
    EXPECT_EQ(at(p, kLeft + kColumns * kCell - 1, kTop + kRows * kCell - 1), kFrame);
    EXPECT_EQ(cellsOf(p, kHead).size(), 1u);
    EXPECT_EQ(cellsOf(p, kBody).size(), std::size_t(bodyCells));
    EXPECT_EQ(cellsOf(p, kFood).size(), 1u);
    EXPECT_EQ(count(p, kMenuBackground), 0) << "nothing of the menu is left";
    // The field's 215 × 159 pixels less the cells drawn on it.
    EXPECT_GT(count(p, kField), 215 * 159 - 64 * (bodyCells + 2));
}

emulator_run::Result play(double ms, std::vector<std::string> presses, std::vector<double> shots,
                          std::vector<std::string> options = {}) {
    return emulator_run::run(
        {.image = SNAKE_IMAGE, .ms = ms, .presses = presses, .shots = shots, .options = options});
}

std::string press(const char* button, double at) {
    return std::string(button) + "@" + std::to_string(int(at)) + "-" + std::to_string(int(at) + 40);
}

// A press of the arrow that the snake takes at step n (1 is the first), made
// halfway between the steps before it.
std::string turnAtStep(const char* arrow, int n) { return press(arrow, kStartPress + (n - 0.5) * kStepMs); }

TEST(Snake, TitleShowsTheNameScoresAndABlinkingPrompt) {
    const auto run = play(700, {}, {300, 600});
    ASSERT_EQ(run.exitCode, 0);
    const Panel& on = run.shots[0];
    EXPECT_TRUE(showsCentred(on, "Press A to play", 100, kOrange));
    EXPECT_TRUE(showsCentred(on, "Best 0    Last 0", 160, kOrange));
    EXPECT_TRUE(showsCentred(on, "Reset opens the menu.", 140, kWhite));
    // The S's top row: four blocks, the last one the snake's head.
    EXPECT_EQ(at(on, 25, 32), kBlack);
    for (int block = 1; block < 4; ++block) EXPECT_EQ(at(on, 23 + 6 * block + 2, 32), kBody);
    EXPECT_EQ(at(on, 23 + 6 * 4 + 2, 32), kHead);
    const Panel& off = run.shots[1];
    for (int y = 100; y < 107; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(at(off, x, y), kBlack) << x << "," << y;
}

TEST(Snake, AStartsAGameAndTheSnakeMovesAndTurns) {
    const auto run = play(kStartPress + 1000, {press("A", kStartPress), turnAtStep("Up", 3)},
                          {kStartPress + 100, kStartPress + 2.5 * kStepMs, kStartPress + 4.5 * kStepMs});
    ASSERT_EQ(run.exitCode, 0);
    const Panel& start = run.shots[0];
    expectAGame(start, 2);
    EXPECT_EQ(cellsOf(start, kHead)[0], (Cell{kStartColumn, kStartRow}));
    EXPECT_EQ(colourOf(start, {kStartColumn - 2, kStartRow}), kBody);
    EXPECT_TRUE(shows(start, "Score 0", kLeft, 3, kWhite));
    EXPECT_TRUE(shows(start, "Best 0", kWidth - kLeft - panel_text::width("Best 0"), 3, kWhite));
    // Two steps right, then up from the third.
    EXPECT_EQ(cellsOf(run.shots[1], kHead)[0], (Cell{kStartColumn + 2, kStartRow}));
    EXPECT_EQ(colourOf(run.shots[1], {kStartColumn - 1, kStartRow}), kField) << "the tail moved on";
    EXPECT_EQ(cellsOf(run.shots[2], kHead)[0], (Cell{kStartColumn + 2, kStartRow - 2}));
    expectAGame(run.shots[2], 2);
}

// Turns made between two steps count against the direction of the last step,
// so no pair of them turns the snake back onto its neck.
TEST(Snake, TurnsWithinOneStepNeverReverseTheSnake) {
    struct Case {
        const char* what;
        std::vector<const char*> arrows; // pressed in order before the first step
        Cell headAfterTwoSteps;
    };
    const Case cases[] = {
        {"the reverse alone is ignored", {"Left"}, {kStartColumn + 2, kStartRow}},
        {"up, then left", {"Up", "Left"}, {kStartColumn, kStartRow - 2}},
        {"down, then left", {"Down", "Left"}, {kStartColumn, kStartRow + 2}},
        {"up, then down", {"Up", "Down"}, {kStartColumn, kStartRow + 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> presses{press("A", kStartPress)};
        // 50 ms apart, so each press falls in a frame of its own.
        for (std::size_t i = 0; i < c.arrows.size(); ++i)
            presses.push_back(press(c.arrows[i], kStartPress + 20 + 50 * i));
        const auto run = play(kStartPress + 500, presses, {kStartPress + 2.5 * kStepMs});
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_FALSE(showsCentred(run.shots[0], "GAME OVER", 80, kOrange));
        expectAGame(run.shots[0], 2);
        ASSERT_EQ(cellsOf(run.shots[0], kHead).size(), 1u);
        EXPECT_EQ(cellsOf(run.shots[0], kHead)[0], c.headAfterTwoSteps);
    }
}

// The presses that steer the snake from the start onto `food`: up or down to
// its row first, then along it, and once it has eaten, a turn towards the
// middle of the field, which leaves it room to grow. The path never crosses
// the snake; the food is eaten at the step returned in `eatenAt`.
std::vector<std::string> pathTo(Cell food, int& eatenAt) {
    std::vector<std::string> presses{press("A", kStartPress)};
    const int rows = food.row - kStartRow;
    const int columns = food.column - kStartColumn;
    bool endsVertical = false;
    if (rows != 0) {
        presses.push_back(turnAtStep(rows < 0 ? "Up" : "Down", 1));
        if (columns != 0) presses.push_back(turnAtStep(columns > 0 ? "Right" : "Left", 1 + std::abs(rows)));
        eatenAt = std::abs(rows) + std::abs(columns);
        endsVertical = columns == 0;
    } else if (columns > 0) {
        eatenAt = columns;
    } else {
        // Behind the head: round by the row above.
        presses.push_back(turnAtStep("Up", 1));
        presses.push_back(turnAtStep("Left", 2));
        presses.push_back(turnAtStep("Down", 2 - columns));
        eatenAt = 2 - columns;
        endsVertical = true;
    }
    if (endsVertical)
        presses.push_back(turnAtStep(food.column < kStartColumn ? "Right" : "Left", eatenAt + 1));
    else
        presses.push_back(turnAtStep(food.row < kStartRow ? "Down" : "Up", eatenAt + 1));
    return presses;
}

// Where the first food lies (the game is the same on every run up to the
// first press that differs) and the presses that lead the snake to it.
void firstMeal(Cell& food, int& eatenAt, std::vector<std::string>& presses) {
    const auto look = play(kStartPress + 100, {press("A", kStartPress)}, {kStartPress + 60});
    ASSERT_EQ(look.exitCode, 0);
    const std::vector<Cell> foods = cellsOf(look.shots[0], kFood);
    ASSERT_EQ(foods.size(), 1u);
    food = foods[0];
    presses = pathTo(food, eatenAt);
}

TEST(Snake, EatingTheFoodScoresGrowsTheSnakeAndTheCrashEndsTheGame) {
    Cell food{};
    int eatenAt = 0;
    std::vector<std::string> presses;
    ASSERT_NO_FATAL_FAILURE(firstMeal(food, eatenAt, presses));
    const double eaten = kStartPress + (eatenAt + 0.5) * kStepMs;
    // Three steps later the two new cells have grown at the tail; the score
    // has made no step faster than 145 ms by then.
    const double grown = eaten + 3 * kStepMs;
    const std::string eeprom = (scratch::folder("snake-best") / "snake.eeprom").string();
    // The end screen lasts two seconds: one of the shots a second apart
    // after the meal shows it.
    std::vector<double> shots = {eaten, grown, eaten + 8000};
    for (int s = 1; s <= 7; ++s) shots.push_back(eaten + 1000 * s);
    const auto run = play(eaten + 9000, presses, shots, {"--eeprom", eeprom});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.resets, 0u);
    EXPECT_EQ(cellsOf(run.shots[0], kHead)[0], food);
    EXPECT_TRUE(shows(run.shots[0], "Score 1", kLeft, 3, kWhite));
    ASSERT_EQ(cellsOf(run.shots[0], kFood).size(), 1u);
    EXPECT_FALSE(cellsOf(run.shots[0], kFood)[0] == food) << "new food elsewhere";
    expectAGame(run.shots[1], 4);
    // Left alone, the snake runs into the frame; the end screen's bar has
    // the best score at 1 already, and two seconds later the title shows it.
    int endScreens = 0;
    for (size_t s = 3; s < run.shots.size(); ++s) {
        if (!showsCentred(run.shots[s], "GAME OVER", 80, kOrange)) continue;
        ++endScreens;
        EXPECT_TRUE(shows(run.shots[s], "Best 1", kWidth - kLeft - panel_text::width("Best 1"), 3, kWhite));
    }
    EXPECT_GE(endScreens, 1);
    EXPECT_TRUE(showsCentred(run.shots[2], "Best 1    Last 1", 160, kOrange));
    // The best score is saved: the console switched on again shows it.
    const auto again = play(600, {}, {500}, {"--eeprom", eeprom});
    ASSERT_EQ(again.exitCode, 0);
    EXPECT_TRUE(showsCentred(again.shots[0], "Best 1    Last 0", 160, kOrange));
}

TEST(Snake, BestKeepsTheHighestScoreOfTheGamesPlayed) {
    Cell food{};
    int eatenAt = 0;
    std::vector<std::string> presses;
    ASSERT_NO_FATAL_FAILURE(firstMeal(food, eatenAt, presses));
    // The first game scores 1 and ends at the frame; the second starts from
    // the title and goes up into the frame without eating: 11 steps.
    const double title = kStartPress + (eatenAt + 0.5) * kStepMs + 8000;
    const double second = title + 200;
    presses.push_back(press("A", second));
    presses.push_back(press("Up", second + 20));
    const double secondTitle = second + 11 * kStepMs + 2500;
    const auto run = play(secondTitle + 100, presses, {title, secondTitle});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(showsCentred(run.shots[0], "Best 1    Last 1", 160, kOrange));
    EXPECT_TRUE(showsCentred(run.shots[1], "Best 1    Last 0", 160, kOrange));
}

TEST(Snake, TheCrashShowsGameOverAndThenTheTitle) {
    // Heading right from column 13, the 14th step leaves the field.
    const double crash = kStartPress + 14 * kStepMs;
    const auto run = play(crash + 2500, {press("A", kStartPress)}, {crash + 100, crash + 2200});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(showsCentred(run.shots[0], "GAME OVER", 80, kOrange));
    EXPECT_TRUE(showsCentred(run.shots[0], "Score 0", 91, kWhite));
    EXPECT_EQ(cellsOf(run.shots[0], kHead)[0], (Cell{kColumns - 1, kStartRow}));
    EXPECT_TRUE(showsCentred(run.shots[1], "Best 0    Last 0", 160, kOrange));
}

// A crash into any side of the frame leaves the head in the last cell
// before it, nothing of it on or beyond the frame, and the frame whole.
TEST(Snake, TheCrashedHeadStaysInsideTheFrame) {
    const struct {
        const char* side;
        std::vector<std::string> turns;
        int crashStep;
        Cell head;
    } cases[] = {
        {"right", {}, 14, {kColumns - 1, kStartRow}},
        {"top", {turnAtStep("Up", 1)}, 11, {kStartColumn, 0}},
        {"bottom", {turnAtStep("Down", 1)}, 10, {kStartColumn, kRows - 1}},
        {"left", {turnAtStep("Up", 1), turnAtStep("Left", 2)}, 15, {0, kStartRow - 1}},
    };
    const int right = kLeft + kColumns * kCell - 1, bottom = kTop + kRows * kCell - 1;
    for (const auto& c : cases) {
        std::vector<std::string> presses = c.turns;
        presses.push_back(press("A", kStartPress));
        const double crash = kStartPress + c.crashStep * kStepMs;
        const auto run = play(crash + 300, presses, {crash + 100});
        ASSERT_EQ(run.exitCode, 0) << c.side;
        const Panel& p = run.shots[0];
        EXPECT_TRUE(showsCentred(p, "GAME OVER", 80, kOrange)) << c.side;
        ASSERT_EQ(cellsOf(p, kHead).size(), 1u) << c.side;
        EXPECT_EQ(cellsOf(p, kHead)[0], c.head) << c.side;
        EXPECT_EQ(count(p, kHead), (kCell - 1) * (kCell - 1)) << c.side << ": a head outside the field";
        int broken = 0;
        for (int x = kLeft - 1; x <= right; ++x)
            broken += (at(p, x, kTop - 1) != kFrame) + (at(p, x, bottom) != kFrame);
        for (int y = kTop - 1; y <= bottom; ++y)
            broken += (at(p, kLeft - 1, y) != kFrame) + (at(p, right, y) != kFrame);
        EXPECT_EQ(broken, 0) << c.side << ": frame pixels drawn over";
    }
}

TEST(Snake, TheMenuPausesTheGameWhichRedrawsItselfAfterContinue) {
    const double reset = kStartPress + 2.5 * kStepMs;
    // The menu closes as A is let go (reset + 540); the game's next frame
    // comes a frame's time later and draws it all again.
    const auto run =
        play(reset + 1500, {press("A", kStartPress), press("Reset", reset), press("A", reset + 500)},
             {reset + 300, reset + 600, reset + 570 + 1.5 * kStepMs});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.resets, 0u);
    EXPECT_GT(count(run.shots[0], kMenuBackground), 1000) << "the menu shows";
    expectAGame(run.shots[1], 2);
    // Two steps before the menu; the rest of the third step's wait after it,
    // not the time the menu took.
    EXPECT_EQ(cellsOf(run.shots[1], kHead)[0], (Cell{kStartColumn + 2, kStartRow}));
    EXPECT_EQ(cellsOf(run.shots[2], kHead)[0], (Cell{kStartColumn + 4, kStartRow}));
}

TEST(Snake, TheMenuDuringGameOverLeavesTheWaitBeforeTheTitleWhole) {
    const double crash = kStartPress + 14 * kStepMs;
    // The menu opens 300 ms into the end screen and closes as A is let go
    // 1.5 s later; the end screen then has 1.7 s of its 2 s still to show.
    const double reset = crash + 300;
    const double closed = reset + 1540;
    const auto run =
        play(closed + 2500, {press("A", kStartPress), press("Reset", reset), press("A", reset + 1500)},
             {reset + 200, closed + 1500, closed + 2000});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_GT(count(run.shots[0], kMenuBackground), 1000) << "the menu shows";
    const Panel& waiting = run.shots[1];
    EXPECT_FALSE(showsCentred(waiting, "Arrows steer the snake to the food.", 130, kWhite)) << "no title yet";
    EXPECT_EQ(at(waiting, kLeft - 1, kTop - 1), kFrame) << "the game's field";
    EXPECT_TRUE(showsCentred(waiting, "GAME OVER", 80, kOrange)) << "the end box over it";
    EXPECT_TRUE(showsCentred(run.shots[2], "Arrows steer the snake to the food.", 130, kWhite));
}

TEST(Snake, SurvivesMashingAndMenuVisits) {
    // Every button but Flash, which resets the chip, pressed at random for
    // 20 s, and the menu opened and continued every few seconds.
    std::mt19937 random(14);
    const char* buttons[] = {"A", "B", "C", "Up", "Down", "Left", "Right"};
    std::vector<std::string> presses;
    for (double t = 200; t < 20000; t += 20 + random() % 60) {
        if (int(t) % 3000 < 80) {
            presses.push_back(press("Reset", t));
            presses.push_back(press("A", t + 400));
            t += 500;
            continue;
        }
        presses.push_back(press(buttons[random() % 7], t));
    }
    const auto run = play(21000, presses, {20900});
    EXPECT_EQ(run.exitCode, 0) << "no fault";
    EXPECT_EQ(run.resets, 0u);
    const Panel& last = run.shots[0];
    const bool title = showsCentred(last, "Arrows steer the snake to the food.", 130, kWhite);
    const bool game = at(last, kLeft - 1, kTop - 1) == kFrame && cellsOf(last, kHead).size() == 1;
    EXPECT_TRUE(title || game) << "the title or a game shows";
}

} // namespace
