// Scrambles database credentials into the form the station reads from "DB_UNAME" and "DB_PASS".
//
//   station_scramble USER                 prints the scrambled user name
//   station_scramble --stdin              reads one value per line from standard input
//                                         (use this for passwords: they stay out of process lists)
//   station_scramble --env USER           reads the password from standard input and prints
//                                         DB_UNAME=... and DB_PASS=... lines for a shell
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "fwk/credentials/CredentialScrambler.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: station_scramble VALUE | --stdin | --env USER (password on standard input)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--stdin") == 0) {
        std::string line;
        while (std::getline(std::cin, line)) std::cout << MyUtils::ScrambleCredential(line) << '\n';
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--env") == 0) {
        std::string password;
        if (!std::getline(std::cin, password)) return Usage();
        std::cout << "DB_UNAME=" << MyUtils::ScrambleCredential(argv[2]) << '\n'
                  << "DB_PASS=" << MyUtils::ScrambleCredential(password) << '\n';
        return 0;
    }
    if (argc == 2 && argv[1][0] != '-') {
        std::cout << MyUtils::ScrambleCredential(argv[1]) << '\n';
        return 0;
    }
    return Usage();
}
