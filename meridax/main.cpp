// meridax: a day-by-day calendar for the console.
#include "meridax/viewer.h"

int main(int argc, char** argv) { return ViewerMain(argc, argv); }
