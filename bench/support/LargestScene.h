// The largest scene the format allows, for the benchmarks that load or draw it: 200 materials
// and 17,485 walls.
#pragma once

#include <sstream>
#include <string>

#include "support/TestSupport.h"

constexpr int MaterialCount = 200;
// Keys k1..k2914 and the floor's o1 fill the 16384-byte key listing of "Objekty" to within 3
// bytes: 2914 boxes of six faces and the floor make 17,485 walls.
constexpr int BoxCount = 2914;

// The largest legal scene, with its (empty) texture files written into dir.
inline std::string LargestScene(const ScopedTempDir& dir) {
    std::ostringstream text;
    text << "[Globals]\nMeritko=1.5\nStart=0 0.15 5\nNatoceni=0 90\nTexturyDir=%e%/\n";
    for (int id = 0; id < MaterialCount; ++id) {
        dir.Write("t" + std::to_string(id).append(".bmp"), "");
        text << "[m" << id << "]\nID=" << id << "\nSoubor=t" << id << ".bmp"
             << "\nSirkaNa1=0.5\nVyskaNa1=0.25\nPruchozi=0\nPruhledny=0\n";
    }
    text << "[Objekty]\no1=0 -60 0 -60 60 0 -60 60 0 60 -60 0 60\n";
    for (int key = 1; key <= BoxCount; ++key) {
        text << "k" << key << "=" << key % MaterialCount << " " << key % 37 << ".5 0 -" << key % 23
             << ".25 1.5 2.5 3 1 1 1 1 1 1\n";
    }
    return text.str();
}

