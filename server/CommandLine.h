#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vum::server {

// The server's command line: "serve" runs the server until SIGINT or SIGTERM; the other
// commands administer a data folder:
//   init --data DIR [--token HEX] [--https-port N] [--probe-port N] [--storage sqlite|postgresql]
//        [--postgres CONNINFO]        create the folder, its settings, catalog, certificate and database
//   seed --data DIR                    rewrite the default catalog files
//   add-recovery2-account --data DIR --user NAME --answers ID1,ID2,ID3
//                                      create an account recovered by three answers; the password
//                                      is the first line of standard input
//   set-version --data DIR --game N --so android|ios|windows --version V --link URL
//   list-sessions --data DIR (--player ID | --user NAME)
// Returns the process exit code.
int runCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace vum::server
