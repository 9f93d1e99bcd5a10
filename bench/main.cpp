// Lists the workloads, or runs one and prints its units: molvane-bench [NAME REPEATS [overhead]]
#include "bench/workload.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

std::vector<Workload>& workloads() {
    // Built on first use, because static AddWorkload objects in other files may be constructed
    // before anything in this one.
    static std::vector<Workload> all;
    return all;
}

} // namespace

AddWorkload::AddWorkload(const Workload& workload) {
    workloads().push_back(workload);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        for (const Workload& w : workloads())
            std::printf("%s\t%s\t%g\t%d\n", w.name, w.title, w.target, w.overhead != nullptr);
        return EXIT_SUCCESS;
    }
    for (const Workload& w : workloads()) {
        // Any third argument selects the overhead loop. A workload without one has a null pointer
        // here, is passed over, and ends in the error below.
        const auto run = argc > 3 ? w.overhead : w.run;
        if (std::string_view(argv[1]) == w.name && run) {
            const unsigned long long units = run(static_cast<u32>(std::atoi(argv[2])));
            std::printf("units %llu\n", units);
            return EXIT_SUCCESS;
        }
    }
    std::fprintf(stderr, "no such workload: %s\n", argv[1]);
    return EXIT_FAILURE;
}
