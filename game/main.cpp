// The program the hall starts.
#include "game/MyGameApp.h"

int main(int argc, char** argv) {
    return MJ_RunGame(argc, argv);
}
