#include "app/run_app.h"

int main(int argc, char** argv) { return corvala::app::run_app(argc, argv); }
