// The two things mksfx makes: one self-extractor, or a set spread over disks.
#pragma once
#include "builder/run/options.h"

// Reads the stub and INPUT, writes OUTPUT. Throws BuildError on every refusal.
void buildSelfExtractor(const Options& options);

// Reads the stub and INPUT, writes the disk folders below options.disksDir.
void buildSpannedSet(const Options& options);

// Reads the stub and INPUT, writes options.output and the parts beside it (--parts).
void buildParts(const Options& options);

// Refuses when OUTPUT is the input or the stub (the same file under another name included).
void checkOutputPath(const Options& options, const std::string& stubPath);
