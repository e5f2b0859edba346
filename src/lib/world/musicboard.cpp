#include "lib/world/musicboard.hpp"

namespace world {

namespace {

constexpr std::uint8_t BORDER_COLOUR = 0x0E;  // yellow, as on ZZT's fresh board
constexpr std::uint8_t PLAYER_COLOUR = 0x1F;  // ZZT's player: white on blue
constexpr std::uint8_t DOUBLE_NOTE = 0x0E;    // the music note character of code page 437
constexpr std::int16_t OBJECT_CYCLE = 3;      // ZZT's default for a new object; the code sets its own

}  // namespace

zzt::Stat musicObject(int x, int y, const std::string &code) {
    zzt::Stat object;
    object.x = static_cast<std::uint8_t>(x);
    object.y = static_cast<std::uint8_t>(y);
    object.cycle = OBJECT_CYCLE;
    object.p1 = DOUBLE_NOTE;
    object.code = code;
    return object;
}

zzt::Board musicBoard(const std::string &title, const std::string &code) {
    zzt::Board board;
    board.name = title;
    const zzt::Tile wall{zzt::NORMAL_WALL, BORDER_COLOUR};
    for (int x = 1; x <= zzt::BOARD_WIDTH; ++x) board.at(x, 1) = board.at(x, zzt::BOARD_HEIGHT) = wall;
    for (int y = 1; y <= zzt::BOARD_HEIGHT; ++y) board.at(1, y) = board.at(zzt::BOARD_WIDTH, y) = wall;

    // Centred between the walls, the 58 columns 2 to 59.
    const int start = 2 + (zzt::BOARD_WIDTH - 2 - static_cast<int>(title.size())) / 2;
    for (std::size_t k = 0; k < title.size(); ++k) {
        board.at(start + static_cast<int>(k), TITLE_ROW) = {zzt::WHITE_TEXT, static_cast<std::uint8_t>(title[k])};
    }

    zzt::Stat player;
    player.x = PLAYER_X;
    player.y = PLAYER_Y;
    board.at(PLAYER_X, PLAYER_Y) = {zzt::PLAYER, PLAYER_COLOUR};
    board.info.reenterX = PLAYER_X;
    board.info.reenterY = PLAYER_Y;

    board.at(OBJECT_X, OBJECT_Y) = MUSIC_OBJECT_TILE;
    board.stats = {player, musicObject(OBJECT_X, OBJECT_Y, code)};
    return board;
}

std::vector<std::uint8_t> musicWorld(const std::string &name, const zzt::Board &board) {
    zzt::WorldInfo info;
    info.name = name;
    // ZZT shows board 0 as the title screen; P reloads the world by its name and starts here.
    info.currentBoard = 1;
    return zzt::worldFile(info, {board, board});
}

}  // namespace world
