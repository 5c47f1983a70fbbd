// The two address checks of the Ethernet and socket connections. Neither
// looks at text after the fourth number, so an address may carry ":port".
#pragma once

#include <string>

// True when `address` reads as four numbers of at most 999 separated by '.'
// (each read as atoi would: leading blanks and a sign allowed, up to the
// first non-digit). Each given out-parameter receives the number read for
// its part, 0 for a part not read. "1..2.3" passes as 1, 0, 2, 3.
bool IsValidIPAddress(const std::string& address, unsigned int* part1 = nullptr,
                      unsigned int* part2 = nullptr, unsigned int* part3 = nullptr,
                      unsigned int* part4 = nullptr);

// The check made before connecting: at least four '.'-separated parts, the
// first four not empty and each beginning with a decimal digit.
bool IsConnectableAddress(const std::string& address);
