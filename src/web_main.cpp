// dalmoret in a web page: the program compiled to WebAssembly and shown in
// the page's canvas (scripts/build-web builds the page, scripts/serve
// serves it). The picture files are preloaded into /pictures.

#include "hosts/web/web_host.hpp"
#include "program/program.hpp"

int main() { dalmoret::runWeb(dalmoret::runProgramOnHost, "/pictures"); }
