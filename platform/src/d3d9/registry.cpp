/*
 * Holds process-wide Direct3D test state: one-shot failures injected by call name, a list of
 * texture formats to refuse, live object counts by resource type and pool, device and Direct3D
 * counts, and the most recent device. The reset hooked into core::Reset_Registration clears only
 * the injected failures and the refused formats. The counts and the last device are left as they
 * are.
 */
#include "d3d9/registry.h"

#include "core/reset_registry.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace kavo_platform::d3d9 {

// Keyed by call name; take_named_failure erases an entry when it is taken, so each injection fails
// exactly one call.
std::map<std::string, HRESULT> detail::injected_failures;

namespace {

// Only these names are accepted, so fail_next can offer any other name to dsound instead.
const char* const FAILABLE_CALLS[] = {"Direct3DCreate9",    "GetAdapterDisplayMode", "CreateDevice",
                                      "CreateVertexBuffer", "CreateIndexBuffer",     "CreateTexture",
                                      "IndexBuffer::Lock",  "VertexBuffer::Lock",    "GetLevelDesc"};

struct State {
    std::vector<D3DFORMAT> rejected_formats;
    Device* last_device = nullptr;
};

State& state()
{
    static State s;
    return s;
}

// Counts survive reset_all: they describe objects that still exist.
std::map<std::pair<int, int>, int>& object_counts()
{
    static std::map<std::pair<int, int>, int> counts;
    return counts;
}

int devices_ = 0;
int direct3ds_ = 0;

// Leaves the counts and last_device untouched.
void reset()
{
    State& s = state();
    detail::injected_failures.clear();
    s.rejected_formats.clear();
}

const core::Reset_Registration registration(reset);

}

// A second call for the same name finds nothing and returns D3D_OK.
HRESULT detail::take_named_failure(const char* name)
{
    auto it = injected_failures.find(name);
    if (it == injected_failures.end())
        return D3D_OK;
    HRESULT hr = it->second;
    injected_failures.erase(it);
    return hr;
}

bool inject_failure(const std::string& name, HRESULT hr)
{
    if (std::find(std::begin(FAILABLE_CALLS), std::end(FAILABLE_CALLS), name) == std::end(FAILABLE_CALLS))
        return false;
    // Injecting the same name again before it is taken replaces the HRESULT; it does not queue a
    // second failure.
    detail::injected_failures[name] = hr;
    return true;
}

bool texture_format_rejected(D3DFORMAT format)
{
    const auto& rejected = state().rejected_formats;
    return std::find(rejected.begin(), rejected.end(), format) != rejected.end();
}

void reject_texture_format(D3DFORMAT format)
{
    state().rejected_formats.push_back(format);
}

void count_object(D3DRESOURCETYPE type, D3DPOOL pool, int delta)
{
    // operator[] starts a new pair at zero, and entries are never erased.
    object_counts()[{type, pool}] += delta;
}

int object_count(D3DRESOURCETYPE type, D3DPOOL pool)
{
    auto it = object_counts().find({type, pool});
    // Uses find, not operator[], so a query adds no entry; a pair never counted reads 0.
    return it == object_counts().end() ? 0 : it->second;
}

void count_device(int delta)
{
    devices_ += delta;
}

int device_count()
{
    return devices_;
}

void count_direct3d(int delta)
{
    direct3ds_ += delta;
}

int direct3d_count()
{
    return direct3ds_;
}

void set_last_device(Device* device)
{
    state().last_device = device;
}

void forget_device(Device* device)
{
    // Clears only on a match, so forgetting an older device keeps a newer one recorded.
    if (state().last_device == device)
        state().last_device = nullptr;
}

Device* last_device()
{
    return state().last_device;
}

}
