// The game binary's entry point.
#include "host/game_main.h"

int main(int argc, char** argv) {
  return vyr::GameEntry(argc, argv);
}
