// QuorLine: the application object lives in app/DialerApp.cpp; the layer
// starts the platform and runs it.
#include "app/DialerApp.h"

int main(int argc, char** argv) {
    TheApp();  // the one application object
    return AfxWinMain(argc, argv);
}
