// A corpus of real-world addresses: every distinct absolute http(s), ws(s),
// ftp and file address written in the plain text files under a folder
// (/usr/share/doc on a Debian machine: change logs, READMEs, HTML manuals).
// Compressed files are skipped. Files are read in sorted path order and each
// address is kept once, at its first sighting, so a machine gives the same
// corpus on every run.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> find_doc_addresses(const std::string& folder = "/usr/share/doc");
