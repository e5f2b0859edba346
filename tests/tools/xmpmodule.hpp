// A module file read by libxmp, for the tests that hold the fixture writers to what libxmp, the
// reference reader of the trackers' formats, makes of their files.
#ifndef VELMORA_TESTS_XMPMODULE_HPP
#define VELMORA_TESTS_XMPMODULE_HPP

#include <xmp.h>

#include <cstdint>
#include <vector>

class XmpModule {
public:
    // Loads the bytes with a context of its own; status() says whether libxmp took them.
    explicit XmpModule(const std::vector<std::uint8_t> &bytes) : context_(xmp_create_context()) {
        status_ = xmp_load_module_from_memory(context_, bytes.data(), static_cast<long>(bytes.size()));
        if (status_ == 0) xmp_get_module_info(context_, &info_);
    }
    ~XmpModule() {
        if (status_ == 0) xmp_release_module(context_);
        xmp_free_context(context_);
    }
    XmpModule(const XmpModule &) = delete;
    XmpModule &operator=(const XmpModule &) = delete;

    // 0 when loaded, else libxmp's -XMP_ERROR_... code.
    int status() const { return status_; }
    // The module as libxmp keeps it; only when status() is 0.
    const xmp_module &module() const { return *info_.mod; }
    // The event at a pattern's row in a channel, both counted from 0.
    const xmp_event &event(int pattern, int row, int channel) const {
        const xmp_module &mod = module();
        return mod.xxt[mod.xxp[pattern]->index[channel]]->event[row];
    }

private:
    xmp_context context_;
    int status_ = -XMP_ERROR_LOAD;
    xmp_module_info info_{};
};

#endif
