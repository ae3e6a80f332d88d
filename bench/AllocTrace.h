// Where counted allocations come from: with tracing on, every allocation the counter of
// AllocCounter.h sees records its call stack (into room reserved up front, so recording allocates
// nothing), tagged with a kind the benchmark picks per frame. A report groups the records by
// stack and prints the most frequent ones, symbolized with llvm-symbolizer, so a benchmark that
// finds allocations can also say where they are. Include after AllocCounter.h, in one source.
#pragma once
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "AllocCounter.h"

namespace benchalloc {

struct TraceRecord {
    static constexpr int kDepth = 28;
    void* pc[kDepth];
    int depth = 0;
    long frame = 0;
    int kind = 0;
};

struct Tracer {
    std::vector<TraceRecord> records;
    size_t used = 0;
    long frame = 0;
    bool dropped = false;

    static Tracer*& Current() {
        static Tracer* t = nullptr;
        return t;
    }
    explicit Tracer(size_t capacity) {
        records.resize(capacity);
        void* warm[4];
        backtrace(warm, 4);  // the first call loads the unwinder, which allocates
        Current() = this;
        g_onAlloc = &Tracer::OnAlloc;
    }
    ~Tracer() {
        g_onAlloc = nullptr;
        Current() = nullptr;
    }
    static void OnAlloc() {
        static thread_local bool inside = false;
        Tracer* t = Current();
        if (!t || inside) return;
        if (t->used == t->records.size()) {
            t->dropped = true;
            return;
        }
        inside = true;
        TraceRecord& r = t->records[t->used++];
        r.depth = backtrace(r.pc, TraceRecord::kDepth);
        r.frame = t->frame;
        r.kind = 0;
        inside = false;
    }
    // Records made since `mark` get `kind` (the benchmark decides a frame's kind after it ran).
    void Tag(size_t mark, int kind) {
        for (size_t i = mark; i < used; ++i) records[i].kind = kind;
    }
    void Forget(size_t mark) { used = std::min(used, mark); }

    // The `top` most frequent stacks among records of `kind`, each with how many allocations and
    // how many distinct frames it accounts for. `skip` frames at the top (the counter itself) are
    // left out of the stack that groups them.
    // With `firstOnly`, only each frame's first allocation of that kind counts: what a frame
    // needs mended before it stops allocating.
    void Report(FILE* out, int kind, const char* title, int top, bool firstOnly = false, int skip = 2) const {
        struct Group {
            long allocs = 0, frames = 0, lastFrame = -1;
        };
        std::map<std::vector<void*>, Group> groups;
        long total = 0, lastFrame = -1;
        for (size_t i = 0; i < used; ++i) {
            const TraceRecord& r = records[i];
            if (r.kind != kind) continue;
            if (firstOnly && r.frame == lastFrame) continue;
            lastFrame = r.frame;
            ++total;
            std::vector<void*> key(r.pc + std::min(skip, r.depth), r.pc + r.depth);
            Group& g = groups[key];
            ++g.allocs;
            if (g.lastFrame != r.frame) ++g.frames, g.lastFrame = r.frame;
        }
        std::vector<const std::pair<const std::vector<void*>, Group>*> order;
        for (auto& kv : groups) order.push_back(&kv);
        std::sort(order.begin(), order.end(), [](auto* a, auto* b) {
            return a->second.frames != b->second.frames ? a->second.frames > b->second.frames
                                                        : a->second.allocs > b->second.allocs;
        });
        std::fprintf(out, "== %s: %ld allocations, %zu distinct stacks%s\n", title, total, groups.size(),
                     dropped ? " (record room ran out; later ones not kept)" : "");
        if (order.size() > size_t(top)) order.resize(size_t(top));
        std::vector<void*> pcs;
        for (auto* kv : order) pcs.insert(pcs.end(), kv->first.begin(), kv->first.end());
        std::sort(pcs.begin(), pcs.end());
        pcs.erase(std::unique(pcs.begin(), pcs.end()), pcs.end());
        std::map<void*, std::string> names = Symbolize(pcs);
        for (auto* kv : order) {
            std::fprintf(out, "-- %ld allocations in %ld frames\n", kv->second.allocs, kv->second.frames);
            for (void* pc : kv->first) {
                const std::string& name = names[pc];
                if (name.rfind("BM_", 0) == 0 || name.find("benchmark::") != std::string::npos) break;  // the harness below
                std::fprintf(out, "   %s\n", name.c_str());
            }
        }
    }

    // "function at file:line" for each return address, inlined frames joined by " < "; one
    // llvm-symbolizer run per module.
    static std::map<void*, std::string> Symbolize(const std::vector<void*>& pcs) {
        std::map<std::string, std::vector<std::pair<void*, uintptr_t>>> byModule;
        std::map<void*, std::string> names;
        char self[4096] = {};
        if (ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1); n <= 0) self[0] = 0;
        for (void* pc : pcs) {
            Dl_info info{};
            if (!dladdr(pc, &info) || !info.dli_fbase) {
                names[pc] = "??";
                continue;
            }
            std::string module = info.dli_fname && std::string(info.dli_fname).find('/') != std::string::npos
                                     ? info.dli_fname : self;
            byModule[module].push_back({pc, reinterpret_cast<uintptr_t>(pc) - reinterpret_cast<uintptr_t>(info.dli_fbase) - 1});
        }
        for (auto& [module, list] : byModule) {
            char path[] = "/tmp/benchalloc-XXXXXX";
            int fd = ::mkstemp(path);
            if (fd < 0) continue;
            if (FILE* f = ::fdopen(fd, "w")) {
                for (auto& [pc, off] : list) std::fprintf(f, "0x%lx\n", static_cast<unsigned long>(off));
                std::fclose(f);
            }
            std::string cmd = "llvm-symbolizer --obj='" + module + "' --demangle --functions=short < " + path + " 2>/dev/null";
            size_t at = 0;
            std::string text;
            bool fn = true;
            if (FILE* p = ::popen(cmd.c_str(), "r")) {
                char line[8192];
                while (std::fgets(line, sizeof line, p) && at < list.size()) {
                    std::string s(line);
                    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
                    if (s.empty()) {  // end of one address
                        names[list[at++].first] = text.empty() ? "??" : text;
                        text.clear();
                        fn = true;
                        continue;
                    }
                    if (fn) {
                        if (!text.empty()) text += " < ";
                        text += s;
                    } else {
                        size_t last = s.rfind('/');
                        size_t cut = last == std::string::npos || last == 0 ? std::string::npos : s.rfind('/', last - 1);
                        text += " at " + (cut == std::string::npos ? s : s.substr(cut + 1));
                    }
                    fn = !fn;
                }
                ::pclose(p);
            }
            ::unlink(path);
            for (auto& [pc, off] : list)
                if (!names.count(pc)) names[pc] = module + "+0x" + std::to_string(off);
        }
        return names;
    }
};

}  // namespace benchalloc
