// Compares an extracted folder tree with the one `unzip` made of the same archive.
#pragma once
#include <string>

// "" when both trees hold the same folders and files, every file with the same bytes and the
// same last-write time; else one line per difference.
std::string TreeDifferences(const std::string& expected, const std::string& actual);
