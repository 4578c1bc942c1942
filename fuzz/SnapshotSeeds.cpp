// Writes real snapshots of every board image of the fuzz harness as seeds: DIR/snapshot_record/
// holds the inflated records (the record-level target's inputs), DIR/snapshot/ the compressed
// snapshots behind the file-level target's mode byte 0. scripts/run-fuzzers runs it first.
#include "fuzz/FuzzHarness.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: SnapshotSeeds DIR\n";
        return 2;
    }
    const fs::path dir = argv[1];
    fs::create_directories(dir / "snapshot_record");
    fs::create_directories(dir / "snapshot");
    const auto records = octopad::fuzz::boardRecords();
    const auto& numbers = octopad::fuzz::boardNumbers();
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string name = "board" + std::to_string(numbers[i]);
        std::ofstream(dir / "snapshot_record" / (name + ".record"), std::ios::binary)
            .write(reinterpret_cast<const char*>(records[i].data()),
                   static_cast<std::streamsize>(records[i].size()));
        std::vector<uint8_t> file = {0}; // mode 0: a compressed snapshot as it stands
        const auto packed = octopad::CompressUtils::Compress(records[i]);
        file.insert(file.end(), packed.begin(), packed.end());
        std::ofstream(dir / "snapshot" / (name + ".snapshot"), std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        std::cout << name << ": record " << records[i].size() << " bytes, snapshot " << packed.size()
                  << " bytes\n";
    }
    return 0;
}
