// The simulated EEPROM primitive. It works on a buffered image of its board's EEPROM part:
// the image is taken when the primitive starts and again at 260 with no bracket open; writes
// reach the part only inside a write bracket, through the write-through codes or 268.
#include <algorithm>
#include <array>
#include <new>
#include <set>

#include "qrtl/hostedPart.h"
#include "qvelrk/driverControl.h"

namespace nQRTL100::detail {

namespace {

using nQSTAT100::tStatus2;
using nQVELRK::tEEPROMPart;
using testing::tEEPROMBracket;

// Given by 268 and 270 when no write bracket is open; the image and its dirty mark then stay as
// they were.
constexpr int32_t kOutsideWriteBracket = -88350;
// A string field holds at most 5 UTF-16 units.
constexpr uint32_t kStringFieldBytes = 10;

// Shared by all primitives of the process. The pointers in live are not owned: a primitive enters
// in its constructor and leaves in its destructor.
struct tEEPROMState {
    std::set<class tEEPROMPrimitive*> live;
    std::vector<testing::tLostEEPROMWrite> lost;
    uint32_t value285 = 0;
};

tEEPROMState& eepromState() {
    static tEEPROMState instance;
    return instance;
}

// Reads an input block exactly: a block that is shorter or longer than what is read fails.
class tInput {
  public:
    explicit tInput(const std::vector<uint8_t>& bytes) : mBytes(bytes) {}
    bool u32(uint32_t& value) {
        // mAt never passes the size, so the subtraction cannot wrap. A failed read leaves mAt
        // where it was.
        if (mBytes.size() - mAt < 4) return mGood = false;
        // Low byte first: 10 01 00 00 (hex) gives 272. The top byte is cast before its shift
        // because a byte of 0x80 or more would overflow a signed int.
        value = mBytes[mAt] | mBytes[mAt + 1] << 8 | mBytes[mAt + 2] << 16 |
                static_cast<uint32_t>(mBytes[mAt + 3]) << 24;
        mAt += 4;
        return true;
    }
    bool bytes(uint64_t count, std::vector<uint8_t>& out) {
        if (mBytes.size() - mAt < count) return mGood = false;
        out.assign(mBytes.begin() + static_cast<std::ptrdiff_t>(mAt),
                   mBytes.begin() + static_cast<std::ptrdiff_t>(mAt + count));
        mAt += count;
        return true;
    }
    bool range(std::array<uint8_t, 16>& out) {
        std::vector<uint8_t> raw;
        if (!bytes(16, raw)) return false;
        std::copy(raw.begin(), raw.end(), out.begin());
        return true;
    }
    // All read, nothing over.
    bool done() const { return mGood && mAt == mBytes.size(); }

  private:
    const std::vector<uint8_t>& mBytes;
    size_t mAt = 0;
    // Never goes back to true, so done() fails even when a later read succeeds.
    bool mGood = true;
};

// Appends the low byte first, so 0x01020304 goes out as 04 03 02 01.
void putU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Subtracting from the size instead of adding to the address keeps huge values from wrapping. An
// empty range right at the end of the part counts as inside.
bool inPart(uint64_t address, uint64_t length) {
    return address <= tEEPROMPart::kSize && length <= tEEPROMPart::kSize - address;
}

class tEEPROMPrimitive final : public tHostedPart {
  public:
    tEEPROMPrimitive() { eepromState().live.insert(this); }
    ~tEEPROMPrimitive() override { eepromState().live.erase(this); }

    const nQOBJ100::tGUID& device() const { return mDevice; }
    const tEEPROMPart& image() const { return mImage; }

    // A short settings stream or an unknown board fails here before any image is taken.
    void initialize(const tSettingsSnapshot& settings, tStatus2& status) override {
        // The settings stream opens with the identifier, whose GUID names the board.
        if (settings.bytes.size() < 16) return fail(status, kBadPrimitiveControl);
        uint8_t raw[16];
        std::copy(settings.bytes.begin(), settings.bytes.begin() + 16, raw);
        mDevice = nQOBJ100::tGUID(raw);
        tEEPROMPart* part = nQVELRK::findEEPROMPart(mDevice);
        if (part == nullptr) return fail(status, kBadPrimitiveControl);
        // A copy, so later changes of the image leave the part alone until they are written
        // through or committed.
        mImage = *part;
    }

    // The destructor records nothing; uncommitted changes are noted as lost only if this runs
    // first.
    void finalize() override {
        if (mDirty) _lose(false);
    }

    tEEPROMBracket bracket() const override { return mBracket; }

    void control(uint32_t code, const std::vector<uint8_t>& input, uint32_t /*outputCapacity*/,
                 std::vector<uint8_t>& answer, tStatus2& status) override {
        // Looked up again for each control instead of being kept from initialize, so a board that
        // no longer has a part refuses every code.
        tEEPROMPart* part = nQVELRK::findEEPROMPart(mDevice);
        if (part == nullptr || !_run(*part, code, input, answer, status))
            fail(status, kBadPrimitiveControl);
    }

  private:
    // Notes that uncommitted changes were dropped: true when 260 replaced the image, false when
    // the primitive ended. If memory runs out only the note is missing; the dirty mark is cleared
    // either way.
    void _lose(bool byReload) {
        try {
            eepromState().lost.push_back({mDevice, byReload});
        } catch (const std::bad_alloc&) {
        }
        mDirty = false;
    }

    // A change that goes to the part too when a write bracket is open.
    template <class tChange>
    void _writeThrough(tEEPROMPart& part, tChange change) {
        // The change may run twice, on the image and then on the part, so it must copy its
        // captured values and not move them out. Outside a write bracket the part is skipped and
        // the image is marked dirty.
        change(mImage);
        if (mBracket == tEEPROMBracket::kWrite)
            change(part);
        else
            mDirty = true;
    }
    // A change of the image only, committed by 268.
    template <class tChange>
    void _writeImage(tChange change) {
        change(mImage);
        mDirty = true;
    }

    // False when the control is refused for its code or its block; other failures go into
    // the status.
    bool _run(tEEPROMPart& part, uint32_t code, const std::vector<uint8_t>& input,
              std::vector<uint8_t>& answer, tStatus2& status) {
        tInput in(input);
        switch (code) {
            // Accepted with an empty block and without any effect.
            case 1:
            case 4:
            case 269:
                return in.done();
            case 255: {
                uint32_t area = 0;
                // Only an area listed in the image can be selected. The choice becomes part of the
                // key for the element and field codes 273 to 283, and a reload of the image does
                // not change it.
                if (!in.u32(area) || !in.done() || mImage.areas.count(area) == 0) return false;
                mArea = area;
                return true;
            }
            case 256:
                if (!in.done()) return false;
                putU32(answer, mArea);
                return true;
            case 257: {
                uint32_t area = 0;
                if (!in.u32(area) || !in.done()) return false;
                auto found = mImage.areas.find(area);
                if (found == mImage.areas.end()) return false;
                // The length goes out before the start.
                putU32(answer, found->second.length);
                putU32(answer, found->second.start);
                return true;
            }
            case 258:
                if (!in.done()) return false;
                putU32(answer, static_cast<uint32_t>(mImage.bytes.size()));
                return true;
            case 259: {
                uint32_t n = 0;
                // Reads n bytes from address 0, out of the image and not the part.
                if (!in.u32(n) || !in.done() || !inPart(0, n)) return false;
                answer.assign(mImage.bytes.begin(), mImage.bytes.begin() + n);
                return true;
            }
            case 260:
                if (!in.done()) return false;
                // With a bracket already open nothing is reloaded and the bracket keeps its kind,
                // so a 260 inside a write bracket neither drops pending changes nor ends write
                // access.
                if (mBracket == tEEPROMBracket::kNone) {
                    // Must come before the image is replaced, since the pending changes vanish
                    // with it.
                    if (mDirty) _lose(true);
                    mImage = part;
                    mBracket = tEEPROMBracket::kRead;
                }
                return true;
            case 261:
                if (!in.done()) return false;
                // Allowed from any bracket state, and it takes no new image: a later 268 commits
                // whatever the buffer holds by then.
                mBracket = tEEPROMBracket::kWrite;
                return true;
            case 262:
                if (!in.done()) return false;
                // Closing commits nothing and keeps the dirty mark. Pending changes stay in the
                // image and can still be committed in a later write bracket, unless a 260 reloads
                // first.
                mBracket = tEEPROMBracket::kNone;
                return true;
            case 263: {
                uint32_t address = 0, n = 0;
                std::vector<uint8_t> value;
                // The count is in the block but must be 1. All checks run before the change, so a
                // refused control alters nothing.
                if (!in.u32(address) || !in.u32(n) || n != 1 || !in.bytes(1, value) || !in.done() ||
                    !inPart(address, 1))
                    return false;
                _writeThrough(part, [&](tEEPROMPart& p) { p.bytes[address] = value[0]; });
                return true;
            }
            case 264: {
                uint32_t address = 0, n = 0;
                std::vector<uint8_t> value;
                if (!in.u32(address) || !in.u32(n) || !in.bytes(n, value) || !in.done() ||
                    !inPart(address, n))
                    return false;
                // Stays in the image even inside a write bracket; the part sees it only after 268.
                _writeImage([&](tEEPROMPart& p) {
                    std::copy(value.begin(), value.end(), p.bytes.begin() + address);
                });
                return true;
            }
            case 265: {
                uint32_t address = 0, n = 0;
                if (!in.u32(address) || !in.u32(n) || !in.done() || !inPart(address, n))
                    return false;
                answer.assign(mImage.bytes.begin() + address, mImage.bytes.begin() + address + n);
                return true;
            }
            case 267: {
                uint32_t address = 0, size = 0, count = 0;
                if (!in.u32(address) || !in.u32(size) || !in.u32(count) || !in.done() ||
                    (size != 1 && size != 4))
                    return false;
                // Widened before multiplying: size 4 with count 0x40000000 makes 2^32, which would
                // wrap to 0 in 32 bits and pass the range check.
                const uint64_t length = static_cast<uint64_t>(size) * count;
                if (!inPart(address, length)) return false;
                answer.assign(mImage.bytes.begin() + address,
                              mImage.bytes.begin() + static_cast<std::ptrdiff_t>(address + length));
                return true;
            }
            case 268:
            case 270:
                if (!in.done()) return false;
                // Both commit to the part, so only inside a write bracket.
                if (mBracket != tEEPROMBracket::kWrite) {
                    // The answer is still true, because false would make control() report
                    // kBadPrimitiveControl instead.
                    fail(status, kOutsideWriteBracket);
                } else if (code == 268) {
                    // Replaces the whole part, so it also carries changes made earlier outside a
                    // bracket, and nothing is left pending.
                    part = mImage;
                    mDirty = false;
                } else {
                    // Runs on the image and the part separately, each from its own
                    // external-calibration data. Other pending changes remain uncommitted, so the
                    // dirty mark is not cleared.
                    _writeThrough(part, [](tEEPROMPart& p) { restoreSelfCalibration(p); });
                }
                return true;
            case 273: {
                tEEPROMElementKeyParts key;
                uint32_t n = 0;
                std::vector<uint8_t> value;
                if (!readElementKey(in, key) || !in.u32(n) || !in.bytes(n, value) || !in.done())
                    return false;
                const auto element = key.with(mArea);
                // Replaces the element whole, or creates it; the value may have any length, even
                // zero.
                _writeThrough(part, [&](tEEPROMPart& p) { p.elements[element] = value; });
                return true;
            }
            case 274:
            case 275: {
                tEEPROMElementKeyParts key;
                uint32_t n = 0;
                if (!readElementKey(in, key) || !in.u32(n) || n != 4 || !in.done()) return false;
                // An element that does not exist reads as four zero bytes. A held value of AA BB
                // answers AA BB 00 00, and a longer one is cut to its first four bytes.
                std::vector<uint8_t> value(4, 0);
                auto found = mImage.elements.find(key.with(mArea));
                if (found != mImage.elements.end())
                    std::copy_n(found->second.begin(), std::min<size_t>(4, found->second.size()),
                                value.begin());
                answer = value;
                return true;
            }
            case 276:
            case 277:
            case 280:
            case 281: {
                uint32_t field = 0, n = 0;
                std::vector<uint8_t> value;
                if (!in.u32(field) || !in.u32(n) || !in.bytes(n, value) || !in.done()) return false;
                const bool isString = code == 280 || code == 281;
                // A string that is too long is refused, not cut.
                if (isString && n > kStringFieldBytes) return false;
                const auto store = [&](tEEPROMPart& p) { p.fields[{mArea, field}] = value; };
                // 276 and 280 go through to the part in a write bracket; 277 and 281 wait for 268.
                if (code == 276 || code == 280)
                    _writeThrough(part, store);
                else
                    _writeImage(store);
                return true;
            }
            case 278:
            case 279:
            case 282:
            case 283: {
                uint32_t field = 0, n = 0;
                // The requested size is limited because the answer is allocated at that size,
                // whether the field exists or not.
                if (!in.u32(field) || !in.u32(n) || !in.done() || n > tEEPROMPart::kSize)
                    return false;
                answer.assign(n, 0);
                auto found = mImage.fields.find({mArea, field});
                if (found != mImage.fields.end()) {
                    const bool isString = code == 282 || code == 283;
                    size_t held = found->second.size();
                    // Numeric and string codes share one field map, so a field stored by 276 may
                    // be longer than a string can be. With 16 bytes held and n = 12, 282 answers
                    // 10 bytes and two zeros, while 278 answers 12 held bytes.
                    if (isString) held = std::min<size_t>(held, kStringFieldBytes);
                    std::copy_n(found->second.begin(), std::min<size_t>(held, n), answer.begin());
                }
                return true;
            }
            case 285:
                if (!in.done()) return false;
                // One value for all boards, set by scriptEEPROMValue285.
                putU32(answer, eepromState().value285);
                return true;
            default:
                return false;
        }
    }

    // The element key without its area, which the block does not carry; with() adds the selected
    // one.
    struct tEEPROMElementKeyParts {
        uint32_t element = 0, group = 0, channel = 0, index = 0;
        std::array<uint8_t, 16> range{};
        nQVELRK::tEEPROMElementKey with(uint32_t area) const {
            return {area, element, group, channel, range, index};
        }
    };

    // The order of the reads is the layout of the block: three numbers, 16 range bytes, then the
    // index. The first short read stops the chain.
    static bool readElementKey(tInput& in, tEEPROMElementKeyParts& key) {
        return in.u32(key.element) && in.u32(key.group) && in.u32(key.channel) &&
               in.range(key.range) && in.u32(key.index);
    }

    // The bytes and elements of the external-calibration area onto the self-calibration area;
    // the fields stay.
    static void restoreSelfCalibration(tEEPROMPart& p) {
        const auto self = p.areas.find(tEEPROMPart::kSelfCalibrationArea);
        const auto external = p.areas.find(tEEPROMPart::kExternalCalibrationArea);
        // Without both areas nothing changes, elements included.
        if (self == p.areas.end() || external == p.areas.end()) return;
        // The shorter area decides: with 100 bytes of self-calibration and 64 of external, 64 are
        // copied and the last 36 keep their values.
        const uint32_t length = std::min(self->second.length, external->second.length);
        if (inPart(self->second.start, length) && inPart(external->second.start, length))
            std::copy_n(p.bytes.begin() + external->second.start, length,
                        p.bytes.begin() + self->second.start);
        // Old self-calibration elements go first, so those without an external counterpart do not
        // survive the restore.
        for (auto it = p.elements.begin(); it != p.elements.end();) {
            if (std::get<0>(it->first) == tEEPROMPart::kSelfCalibrationArea)
                it = p.elements.erase(it);
            else
                ++it;
        }
        // Collected apart so that the walk over the elements does not add to the map it is
        // reading.
        std::vector<std::pair<nQVELRK::tEEPROMElementKey, std::vector<uint8_t>>> copies;
        for (const auto& [key, value] : p.elements) {
            if (std::get<0>(key) != tEEPROMPart::kExternalCalibrationArea) continue;
            auto copy = key;
            std::get<0>(copy) = tEEPROMPart::kSelfCalibrationArea;
            copies.emplace_back(copy, value);
        }
        for (auto& [key, value] : copies) p.elements[key] = std::move(value);
    }

    nQOBJ100::tGUID mDevice;
    tEEPROMPart mImage;
    tEEPROMBracket mBracket = tEEPROMBracket::kNone;
    uint32_t mArea = tEEPROMPart::kSelfCalibrationArea;
    // True while the image may hold changes that the part has not received.
    bool mDirty = false;
};

}  // namespace

std::unique_ptr<tHostedPart> makeSimulatedPart(const std::string& supervisor) {
    if (supervisor == "nQVELR100::tZORAEEPROMSupervisor" ||
        supervisor == "nQVELR100::tDravikEEPROMSupervisor")
        return std::make_unique<tEEPROMPrimitive>();
    return nullptr;
}

// A forgotten primitive may still be destroyed later; erasing a pointer that is not in the set
// does nothing. The EEPROM parts of the boards are not touched here.
void resetEEPROMPrimitives() {
    // Primitives left alive belong to runtimes a failed test left behind: forgotten.
    eepromState().live.clear();
    eepromState().lost.clear();
    eepromState().value285 = 0;
}

}  // namespace nQRTL100::detail

namespace nQRTL100::testing {

// Gives the buffered image, so changes not yet committed to the part are visible. When no live
// primitive has the board, the answer is false and the image is left as it was.
bool eepromImage(const nQOBJ100::tGUID& device, nQVELRK::tEEPROMPart& image) {
    for (auto* primitive : detail::eepromState().live) {
        if (primitive->device() == device) {
            image = primitive->image();
            return true;
        }
    }
    return false;
}

std::vector<tLostEEPROMWrite> lostEEPROMWrites() { return detail::eepromState().lost; }

void scriptEEPROMValue285(uint32_t value) { detail::eepromState().value285 = value; }

}  // namespace nQRTL100::testing
