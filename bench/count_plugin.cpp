// A qemu plugin that counts executed instructions. At exit it prints, on standard error, the
// address and the count of every block. Debian ships no header for the plugin interface.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>

extern "C" {

struct Block;
using PluginId = std::uint64_t;

void qemu_plugin_register_vcpu_tb_trans_cb(PluginId, void (*)(PluginId, Block*));
void qemu_plugin_register_vcpu_tb_exec_inline(Block*, int operation, void* sum, std::uint64_t add);
void qemu_plugin_register_atexit_cb(PluginId, void (*)(PluginId, void*), void*);
std::size_t qemu_plugin_tb_n_insns(const Block*);
std::uint64_t qemu_plugin_tb_vaddr(const Block*);

int qemu_plugin_version = 1;

int qemu_plugin_install(PluginId plugin, const void*, int, char**) {
    // Never destroyed: qemu reports the exit after the plugin's destructors have run.
    static auto& counts = *new std::map<std::uint64_t, unsigned long long>;

    qemu_plugin_register_vcpu_tb_trans_cb(plugin, [](PluginId, Block* block) {
        qemu_plugin_register_vcpu_tb_exec_inline(block, 0, &counts[qemu_plugin_tb_vaddr(block)],
                                                 qemu_plugin_tb_n_insns(block));
    });
    const auto report = [](PluginId, void*) {
        for (const auto& [address, count] : counts)
            std::fprintf(stderr, "block %lx %llu\n", static_cast<unsigned long>(address), count);
    };
    qemu_plugin_register_atexit_cb(plugin, report, nullptr);
    return 0;
}

} // extern "C"
