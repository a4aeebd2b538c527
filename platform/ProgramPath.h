#pragma once

#include <string>

// The full path of the running executable, e.g. "/opt/murkhollow/murkhollow".
std::string programFilePath();

// The directory that holds the running executable, without a trailing separator ("/" for the root).
std::string programDirectory();
