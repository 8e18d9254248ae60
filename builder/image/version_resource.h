// The version resource (RT_VERSION) of --version-info: the strings a user sees in the file's
// properties and that Explorer, SmartScreen and virus scanners read, in one string table for
// US English and Unicode (040904B0), with the numbers of FileVersion and ProductVersion also in
// the fixed part.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "builder/common/byte_order.h"

using VersionStrings = std::vector<std::pair<std::string, std::string>>;  // key, value (UTF-8), in the given order

// Parses "KEY=VALUE,KEY=VALUE,..." ('\,' is a comma and '\\' a backslash inside a value). Throws
// UsageError for an unknown or repeated key, a missing '=', an empty value, text that is not
// UTF-8, or a FileVersion or ProductVersion that is not one to four numbers of at most 65535.
VersionStrings parseVersionInfo(const std::string& text);

// The resource bytes (VS_VERSIONINFO).
Bytes versionResource(const VersionStrings& strings);
