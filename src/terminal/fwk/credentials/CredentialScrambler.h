#pragma once
// The inverse of the credential descrambler: what the installation's tool applies to a user name
// or password to produce the environment values "DB_UNAME" and "DB_PASS". The station itself only
// unscrambles; the scramble tool and the tests use these.
#include <cstddef>
#include <cstdint>
#include <string>

namespace MyUtils {

// Plain text -> scrambled bytes -> upper-case hexadecimal text.
std::string ScrambleCredential(const std::string& plainText);
// Scrambles a copy of the bytes and returns them as hexadecimal text.
std::string ScrambleBufferToHex(const uint8_t* bytes, std::size_t length);
// The inverse of UnscrambleBytes, in place.
void ScrambleBytes(uint8_t* buffer, std::size_t length);
// The inverse of UnscrambleBlock, in place.
void ScrambleBlock(uint8_t* block, std::size_t size);

} // namespace MyUtils
