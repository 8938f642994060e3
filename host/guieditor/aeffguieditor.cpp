/*
 * Implements the toolkit editor base class. It converts host key codes to toolkit keys, scales the
 * panel rect into device pixels, and carries parameter changes made on other threads over to the
 * UI thread. showsNow records those changes as bits in the posted words, and showPosted, run from
 * idle and from doIdleStuff, replays them through setParameter. The UI thread is whichever thread
 * last constructed, opened or idled the editor. inIdlePass stops re-entry while the host's
 * masterIdle runs.
 */
#include "aeffguieditor.h"

#include <cmath>
#include <cstdint>

#include "gui/display_scale.h"
#include "host/audioeffectx.h"

namespace {

// Only Shift, Control and Alt carry over, so Command is dropped. A character is kept only when
// virt is 0 and it is printable ASCII from 32 to 126; otherwise the key has neither a named key
// nor a character.
CKey toKey(const VstKeyCode& code) {
    CKey key;
    key.modifiers = ((code.modifier & MODIFIER_SHIFT) ? kShift : 0) |
                    ((code.modifier & MODIFIER_CONTROL) ? kControl : 0) |
                    ((code.modifier & MODIFIER_ALTERNATE) ? kAlt : 0);
    switch (code.virt) {
    case VKEY_BACK: key.virt = kKeyBack; break;
    case VKEY_TAB: key.virt = kKeyTab; break;
    case VKEY_RETURN: case VKEY_ENTER: key.virt = kKeyReturn; break;
    case VKEY_ESCAPE: key.virt = kKeyEscape; break;
    case VKEY_END: key.virt = kKeyEnd; break;
    case VKEY_HOME: key.virt = kKeyHome; break;
    case VKEY_LEFT: key.virt = kKeyLeft; break;
    case VKEY_UP: key.virt = kKeyUp; break;
    case VKEY_RIGHT: key.virt = kKeyRight; break;
    case VKEY_DOWN: key.virt = kKeyDown; break;
    case VKEY_DELETE: key.virt = kKeyDelete; break;
    default:
        if (code.virt == 0 && code.character >= 32 && code.character < 127)
            key.character = code.character;
    }
    return key;
}

}  // namespace

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {
    uiThread.store(std::this_thread::get_id(), std::memory_order_release);
    if (effect) effect->setEditor(this);
}

AEffGUIEditor::~AEffGUIEditor() = default;

VstIntPtr AEffGUIEditor::getRect(ERect** out) {
    if (!out) return 0;
    const double scale = getContentScale();
    const auto device = [scale](VstInt16 length) {
        // For example, a bottom of 300 at scale 1.5 gives 450. Results beyond the VstInt16 range
        // are clamped to it.
        const long n = std::lround(static_cast<double>(length) * scale);
        return static_cast<VstInt16>(n > INT16_MAX ? INT16_MAX : n < INT16_MIN ? INT16_MIN : n);
    };
    deviceRect.top = device(rect.top);
    deviceRect.left = device(rect.left);
    deviceRect.bottom = device(rect.bottom);
    deviceRect.right = device(rect.right);
    *out = &deviceRect;
    return 1;
}

void AEffGUIEditor::setContentScale(double scale) {
    if (!std::isfinite(scale) || scale <= 0.0) return;
    contentScale = gui::clampScale(scale);
    if (frame) frame->setScale(contentScale);
}

bool AEffGUIEditor::setContentScaleHint(float scale) {
    if (!std::isfinite(scale) || scale <= 0.0f) return false;
    setContentScale(scale);
    return true;
}

double AEffGUIEditor::getContentScale() const {
    // The display is asked only once, and the result is cached. contentScale is mutable so this
    // const getter can store it.
    if (contentScale == 0.0) contentScale = gui::wholeDisplayScale(gui::displayScale(nullptr));
    return contentScale;
}

VstIntPtr AEffGUIEditor::open(void* parentWindow) {
    uiThread.store(std::this_thread::get_id(), std::memory_order_release);
    return AEffEditor::open(parentWindow);
}

bool AEffGUIEditor::showsNow(VstInt32 index) {
    // On the UI thread this only reports whether a frame exists. On any other thread, the index
    // sets bit index%64 of word index/64; for example, 130 sets bit 2 of word 2. Indices outside 0
    // to 255 are dropped.
    if (onUiThread()) return frame != nullptr;
    if (index >= 0 && index < kPostedWords * 64)
        posted[index / 64].fetch_or(uint64_t{1} << (index % 64), std::memory_order_acq_rel);
    return false;
}

void AEffGUIEditor::showPosted() {
    for (int word = 0; word < kPostedWords; ++word) {
        // The exchange clears the word atomically, so a post that arrives during the replay is
        // kept for the next pass.
        uint64_t bits = posted[word].exchange(0, std::memory_order_acq_rel);
        // If the frame or effect is gone, the remaining bits are discarded, because the word was
        // already cleared.
        while (bits && frame && effect) {
            const int bit = __builtin_ctzll(bits);
            // This clears the lowest set bit that ctz just found, so each posted index is replayed
            // once.
            bits &= bits - 1;
            const VstInt32 index = word * 64 + bit;
            setParameter(index, effect->getParameter(index));
        }
    }
}

void AEffGUIEditor::idle() {
    if (inIdlePass) return;
    uiThread.store(std::this_thread::get_id(), std::memory_order_release);
    showPosted();
    if (updateRequested.exchange(false, std::memory_order_acq_rel) && frame) frame->setDirty();
    if (frame) frame->idle();
}

void AEffGUIEditor::doIdleStuff() {
    if (inIdlePass) return;
    showPosted();
    if (frame) frame->redrawDirty();
    // The flag is set during masterIdle so that a host calling idle or doIdleStuff back into the
    // editor returns at once.
    inIdlePass = true;
    if (effect) effect->masterIdle();
    inIdlePass = false;
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& keyCode) {
    return frame && frame->onKeyDown(toKey(keyCode));
}

// Key releases are never taken, so the host always answers 0 for them.
bool AEffGUIEditor::onKeyUp(VstKeyCode& /*keyCode*/) { return false; }

bool AEffGUIEditor::onWheel(float distance) { return frame && frame->onWheel(distance, 0); }

bool AEffGUIEditor::setKnobMode(VstInt32 mode) {
    setGlobalKnobMode(mode);
    return true;
}

void AEffGUIEditor::beginEdit(long index) {
    // The gesture brackets reach the host only when the effect is an AudioEffectX; otherwise they
    // are dropped.
    if (auto* fx = dynamic_cast<AudioEffectX*>(effect)) fx->beginEdit(static_cast<VstInt32>(index));
}

void AEffGUIEditor::endEdit(long index) {
    if (auto* fx = dynamic_cast<AudioEffectX*>(effect)) fx->endEdit(static_cast<VstInt32>(index));
}
