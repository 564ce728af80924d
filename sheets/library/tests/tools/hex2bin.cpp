// Turns a hand-written hex fixture (pairs of hex digits, '#' comments) into its bytes.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

// Checks that every whitespace-separated word is exactly two hex digits and gathers the bytes in
// memory. The output file is opened only once the whole input has parsed, so a malformed fixture
// leaves an earlier output untouched. Wrong usage returns 2; a malformed word returns 1.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: hex2bin <input.hex> <output>\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string bytes;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    // Without a '#', find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      if (word.size() != 2 || !std::isxdigit(static_cast<unsigned char>(word[0])) ||
          !std::isxdigit(static_cast<unsigned char>(word[1]))) {
        std::cerr << argv[1] << ":" << lineNumber << ": not a hex byte: " << word << "\n";
        return 1;
      }
      bytes.push_back(static_cast<char>(std::stoi(word, nullptr, 16)));
    }
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}
