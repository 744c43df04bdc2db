// dicestudy in a web page: the program on the page's own thread, the canvas
// for its monitor, the browser's keys for its keyboard.
#include <string>

#include "web/PageBridge.h"
#include "web/WebOptions.h"
#include "web/WebSession.h"

int main(int argc, char** argv) {
  auto options = parseWebOptions(argc, argv);
  if (!options) {
    page::consoleError("dicestudy: " + options.error());
    page::showState(page::State::ended);
    page::showFault("dicestudy: " + options.error());
    return 2;
  }
  // The page's one session lives as long as the page; only the machine is
  // made afresh for each run.
  static WebSession session(*options);
  session.runForever();
}
