// Runs every committed fuzz input through its harness. A harness stops the
// process on a finding, so the file being replayed is named on standard error
// before it runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

using Harness = int (*)(const uint8_t*, size_t);

// The engine's diagnostics go to standard output; they are not wanted in the
// test log, so it is pointed at /dev/null while a harness runs.
class QuietOutput {
   public:
    QuietOutput() {
        fflush(stdout);
        saved_ = dup(1);
        FILE* sink = fopen("/dev/null", "w");
        if (sink) {
            dup2(fileno(sink), 1);
            fclose(sink);
        }
    }
    ~QuietOutput() {
        fflush(stdout);
        if (saved_ >= 0) {
            dup2(saved_, 1);
            close(saved_);
        }
    }

   private:
    int saved_ = -1;
};

int replayFolder(const std::string& name, Harness harness) {
    fs::path folder = fs::path(SKARVEL_FUZZ_CORPUS) / name;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        fprintf(stderr, "replaying %s/%s\n", name.c_str(), file.filename().c_str());
        QuietOutput quiet;
        harness(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    return int(files.size());
}

TEST(FuzzReplay, EveryCommittedInputRunsClean) {
    struct Target {
        const char* folder;
        Harness harness;
    };
    const Target targets[] = {
        {"commands", fuzzCommandLines},
        {"fen", fuzzReadFen},
        {"san", fuzzSanMove},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.folder);
        EXPECT_GT(replayFolder(target.folder, target.harness), 0) << "empty corpus folder";
    }
}

}  // namespace
