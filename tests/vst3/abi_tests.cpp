// The interface's ids and texts as they lie in memory, and the host objects
// a plug-in talks to (streams, change queues, attributes), driven through
// their interfaces as a plug-in drives them. The record layouts are pinned by
// the header's static_asserts, which compile in every build.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/vst3/abi.h"
#include "host/vst3/text.h"
#include "hosting/vst3_host.h"

namespace {

using namespace hosting::vst3;

TEST(Vst3Ids, WordsLieInMemoryMostSignificantByteFirst) {
    // toHex prints an id's bytes in the order they lie in memory. The makeUid row shows that each
    // of the four 32-bit words is stored most significant byte first, so 0x01020304 becomes 01 02
    // 03 04.
    EXPECT_EQ(toHex(FUnknown::iid), "0000000000000000C000000000000046");
    EXPECT_EQ(toHex(IComponent::iid), "E831FF31F2D54301928EBBEE25697802");
    EXPECT_EQ(toHex(makeUid(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10)), "0102030405060708090A0B0C0D0E0F10");
}

TEST(Vst3Ids, EveryInterfaceHasItsOwn) {
    const Uid ids[] = {FUnknown::iid,          IPluginBase::iid,         IPluginFactory::iid,
                       IPluginFactory2::iid,   IPluginFactory3::iid,     IBStream::iid,
                       ISizeableStream::iid,   IComponent::iid,          IParamValueQueue::iid,
                       IParameterChanges::iid, IEventList::iid,          IAudioProcessor::iid,
                       IProcessContextRequirements::iid, IComponentHandler::iid, IComponentHandler2::iid,
                       IEditController::iid,   IEditController2::iid,    IUnitInfo::iid,
                       IAttributeList::iid,    IMessage::iid,            IConnectionPoint::iid,
                       IHostApplication::iid,  IPlugInterfaceSupport::iid, IPlugView::iid,
                       IPlugFrame::iid,        IPlugViewContentScaleSupport::iid, IEventHandler::iid,
                       ITimerHandler::iid,     IRunLoop::iid,            IParameterFinder::iid};
    // insert's second member is false when the hex text is already in the set, and the failure
    // message names the repeated id.
    std::set<std::string> seen;
    for (const Uid& id : ids) EXPECT_TRUE(seen.insert(toHex(id)).second) << toHex(id);
}

TEST(Vst3Text, Utf16ToUtf8) {
    const char16_t text[] = {u'G', u'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00, 0xDC00, u'x', 0, u'y'};
    // The input holds G and a, é (two UTF-8 bytes), € (three bytes), the pair D83D DE00 (four
    // bytes), a lone DC00 that becomes U+FFFD (EF BF BD), and x. The zero then ends the text
    // before y, even though the limit is 10.
    EXPECT_EQ(toUtf8(text, 10), "Ga\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBDx");
    EXPECT_EQ(toUtf8(text, 2), "Ga");                     // the limit holds without a terminator
    // A limit of 5 stops right after the high surrogate, so its unpaired half is replaced rather
    // than dropped.
    EXPECT_EQ(toUtf8(text, 5), "Ga\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD");  // a pair cut by the limit
    // A null text with a nonzero limit gives an empty string.
    EXPECT_EQ(toUtf8(nullptr, 5), "");
}

TEST(Vst3Text, Utf8ToUtf16IsCutAtAWholeCharacterAndTerminated) {
    struct Case {
        std::string in;
        // room counts char16_t units including the terminator. "Gain" with room 3 keeps two
        // letters, and "a" plus the emoji needs 4 units, one for "a", two for the pair and one for
        // the terminator.
        size_t room;
        std::u16string out;
    } cases[] = {
        {"Gain", 128, u"Gain"},
        {"Gain", 3, u"Ga"},
        {"\xC3\xA9t\xC3\xA9", 128, u"\u00E9t\u00E9"},
        {"a\xF0\x9F\x98\x80", 3, u"a"},           // no room for both halves of the pair
        {"a\xF0\x9F\x98\x80", 4, u"a\U0001F600"},
        {"a\xFF" "b", 128, u"a\uFFFDb"},          // a byte that starts nothing
        {"a\xC3", 128, u"a\uFFFD"},                // cut short at the end
        {"a\xE2\x28\xA1", 128, u"a\uFFFD(\uFFFD"},  // a continuation missing
        {"\xED\xA0\x80", 128, u"\uFFFD"},          // an encoded surrogate
        {"x", 1, u""},
    };
    for (const Case& c : cases) {
        // Two units beyond the largest room, so buffer[c.room] can be checked for room 128. The
        // '#' fill marks every unit the copy did not write.
        char16_t buffer[130];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        size_t n = copyUtf16(buffer, c.room, c.in);
        EXPECT_EQ(std::u16string(buffer, n), c.out) << c.in;
        // The returned count excludes the terminator, so the terminator sits at buffer[n] and n is
        // always below room.
        EXPECT_EQ(buffer[n], 0) << c.in;
        EXPECT_LT(n, c.room);
        EXPECT_EQ(buffer[c.room], u'#') << "wrote past the field: " << c.in;
    }
}

TEST(Vst3MemoryStream, ReadsWritesSeeksWithinBounds) {
    auto s = MemoryStream::create();
    char data[] = "abcdef";
    int32 n = -1;
    EXPECT_EQ(s->write(data, 6, &n), kResultOk);
    EXPECT_EQ(n, 6);
    int64 at = -1;
    EXPECT_EQ(s->seek(2, IBStream::kIBSeekSet, &at), kResultOk);
    EXPECT_EQ(at, 2);
    char got[8] = {};
    EXPECT_EQ(s->read(got, 8, &n), kResultOk);  // a short read is not a failure
    EXPECT_EQ(n, 4);
    EXPECT_EQ(std::string(got, 4), "cdef");
    // At the end of the stream a read still succeeds, reporting 0 bytes.
    EXPECT_EQ(s->read(got, 8, &n), kResultOk);
    EXPECT_EQ(n, 0);
    // A negative absolute position, an unknown seek mode (7) and a negative byte count are each
    // refused.
    EXPECT_NE(s->seek(-1, IBStream::kIBSeekSet, nullptr), kResultOk);
    EXPECT_NE(s->seek(0, 7, nullptr), kResultOk);
    EXPECT_NE(s->read(got, -1, &n), kResultOk);
    // Seeking −2 from the end of the 6 bytes lands at 4.
    EXPECT_EQ(s->seek(-2, IBStream::kIBSeekEnd, &at), kResultOk);
    EXPECT_EQ(at, 4);
    // Writing past the end after a seek leaves zeros in the gap.
    EXPECT_EQ(s->seek(10, IBStream::kIBSeekSet, nullptr), kResultOk);
    EXPECT_EQ(s->write(data, 1, nullptr), kResultOk);
    // Position 10 plus one byte makes 11; bytes 6 to 9 are the gap, and byte 8 is checked from
    // inside it.
    EXPECT_EQ(s->bytes().size(), 11u);
    EXPECT_EQ(s->bytes()[8], 0);
    // The same stream answers ISizeableStream; its size agrees with bytes() and a negative size is
    // refused.
    auto sizeable = Ref<ISizeableStream>::query(s.get());
    ASSERT_TRUE(sizeable);
    int64 size = 0;
    EXPECT_EQ(sizeable->getStreamSize(size), kResultOk);
    EXPECT_EQ(size, 11);
    EXPECT_NE(sizeable->setStreamSize(-1), kResultOk);
}

TEST(Vst3ParameterChanges, PointsKeepTheirOrderAndRoomIsBounded) {
    auto c = ParameterChanges::create();
    // Points are kept sorted by offset, so the point at 10, added after the point at 100, is read
    // back first.
    EXPECT_TRUE(c->add(7, 100, 0.5));
    EXPECT_TRUE(c->add(7, 10, 0.25));
    EXPECT_TRUE(c->add(7, 100, 0.75));  // same offset: replaces
    EXPECT_TRUE(c->add(3, 0, 1.0));
    ASSERT_EQ(c->getParameterCount(), 2);
    // Queues keep the order in which their parameters were first added, so parameter 7 is queue 0
    // and parameter 3 is queue 1.
    IParamValueQueue* q = c->getParameterData(0);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->getParameterId(), 7u);
    ASSERT_EQ(q->getPointCount(), 2);
    int32 offset = 0;
    ParamValue value = 0;
    EXPECT_EQ(q->getPoint(0, offset, value), kResultOk);
    EXPECT_EQ(offset, 10);
    EXPECT_EQ(value, 0.25);
    EXPECT_EQ(q->getPoint(1, offset, value), kResultOk);
    EXPECT_EQ(offset, 100);
    EXPECT_EQ(value, 0.75);
    EXPECT_NE(q->getPoint(2, offset, value), kResultOk);
    EXPECT_NE(q->getPoint(-1, offset, value), kResultOk);
    EXPECT_EQ(c->getParameterData(2), nullptr);
    EXPECT_EQ(c->getParameterData(-1), nullptr);

    // Parameter 7 already has two points; this adds offsets 204 onward until the queue holds
    // kMaxPoints, and one more point is refused.
    for (int32 i = 2; i < ParameterChanges::kMaxPoints; ++i) EXPECT_TRUE(c->add(7, 200 + i, 0.0));
    EXPECT_FALSE(c->add(7, 5000, 0.0));
    // New ids from 100 are added until kMaxParameters queues exist, and then a further new id is
    // refused.
    for (ParamID id = 100; c->getParameterCount() < ParameterChanges::kMaxParameters; ++id) EXPECT_TRUE(c->add(id, 0, 0));
    EXPECT_FALSE(c->add(99999, 0, 0.0));
    c->clear();
    EXPECT_EQ(c->getParameterCount(), 0);
    // A queue's references are its list's.
    auto queue = Ref<IParamValueQueue>::query(c->getParameterData(-1));
    // Querying through a null pointer gives an empty Ref.
    EXPECT_FALSE(queue);
}

TEST(Vst3Messages, AttributesKeepTheirKindAndTextsAreBounded) {
    auto host = HostApplication::create();
    void* obj = nullptr;
    TUID messageId, attrId, other;
    std::memcpy(messageId, IMessage::iid.bytes, 16);
    std::memcpy(attrId, IAttributeList::iid.bytes, 16);
    std::memcpy(other, IComponent::iid.bytes, 16);
    // A class the host does not make is refused, and the out pointer is set to null.
    EXPECT_NE(host->createInstance(other, other, &obj), kResultOk);
    EXPECT_EQ(obj, nullptr);
    ASSERT_EQ(host->createInstance(messageId, messageId, &obj), kResultOk);
    auto message = Ref<IMessage>::adopt(static_cast<IMessage*>(obj));
    message->setMessageID("hello");
    EXPECT_STREQ(message->getMessageID(), "hello");
    IAttributeList* a = message->getAttributes();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->setInt("n", 42), kResultOk);
    EXPECT_EQ(a->setFloat("f", 0.5), kResultOk);
    EXPECT_EQ(a->setString("s", u"Gain"), kResultOk);
    const char blob[] = {1, 2, 3};
    EXPECT_EQ(a->setBinary("b", blob, 3), kResultOk);
    int64 n = 0;
    double f = 0;
    EXPECT_EQ(a->getInt("n", n), kResultOk);
    EXPECT_EQ(n, 42);
    // An integer attribute is not read back as a float.
    EXPECT_NE(a->getFloat("n", f), kResultOk);
    EXPECT_EQ(a->getFloat("f", f), kResultOk);
    EXPECT_EQ(f, 0.5);
    char16_t text[3] = {u'#', u'#', u'#'};
    // The size is given in bytes: three units leave room for "Ga" and its terminator, and the '#'
    // fill would show if the terminator were missing.
    EXPECT_EQ(a->getString("s", text, sizeof(char16_t) * 3), kResultOk);
    EXPECT_EQ(std::u16string(text), u"Ga");
    const void* data = nullptr;
    uint32 size = 0;
    EXPECT_EQ(a->getBinary("b", data, size), kResultOk);
    EXPECT_EQ(size, 3u);
    EXPECT_NE(a->getInt("missing", n), kResultOk);
    // A null key is refused.
    EXPECT_NE(a->setInt(nullptr, 1), kResultOk);

    ASSERT_EQ(host->createInstance(attrId, attrId, &obj), kResultOk);
    Ref<IAttributeList>::adopt(static_cast<IAttributeList*>(obj));
}

// The host's objects answer their own interfaces only, and count references.
TEST(Vst3HostObjects, AnswerTheirInterfacesAndCountReferences) {
    auto host = HostApplication::create();
    // Both IHostApplication and FUnknown are answered. Only the refused IComponent query is
    // recorded, so unknownQueries holds exactly one entry.
    EXPECT_TRUE(Ref<IHostApplication>::query(static_cast<IHostApplication*>(host.get())));
    EXPECT_TRUE(Ref<FUnknown>::query(static_cast<IHostApplication*>(host.get())));
    EXPECT_FALSE(Ref<IComponent>::query(static_cast<IHostApplication*>(host.get())));
    ASSERT_EQ(host->unknownQueries().size(), 1u);
    EXPECT_EQ(host->unknownQueries()[0], IComponent::iid);
    String128 name{};
    EXPECT_EQ(host->getName(name), kResultOk);
    EXPECT_EQ(toUtf8(name, 128), "vsthost");

    auto handler = ComponentHandler::create();
    // The handler starts with the one reference its holder owns: addRef gives 2 and release gives
    // 1.
    EXPECT_EQ(handler->addRef(), 2u);
    EXPECT_EQ(handler->release(), 1u);
    // A successful query adds a reference to the same object, so the next addRef returns 3. After
    // the queried Ref is reset, addRef returns 2 again.
    auto second = Ref<IComponentHandler2>::query(static_cast<IComponentHandler*>(handler.get()));
    ASSERT_TRUE(second);
    EXPECT_EQ(handler->addRef(), 3u);
    handler->release();
    second.reset();
    EXPECT_EQ(handler->addRef(), 2u);
    handler->release();

    handler->beginEdit(4);
    handler->performEdit(4, 0.25);
    handler->endEdit(4);
    // Calls are recorded in order, with the edited value on the performEdit entry.
    auto calls = handler->calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].kind, HandlerCall::performEdit);
    EXPECT_EQ(calls[1].value, 0.25);

    auto frame = PlugFrame::create();
    auto loop = Ref<IRunLoop>::query(static_cast<IPlugFrame*>(frame.get()));
    ASSERT_TRUE(loop);
    // A null handler is refused both for registering and for unregistering.
    EXPECT_NE(loop->registerTimer(nullptr, 10), kResultOk);
    EXPECT_NE(loop->unregisterTimer(nullptr), kResultOk);
}

// A timer registered with the run loop fires on the thread that runs it,
// keeps its handler alive while registered and may unregister itself.
TEST(Vst3RunLoop, TimersFireAndMayUnregisterThemselves) {
    // A stack object with its own count, starting at 1 for the stack owner. release never deletes
    // it, so the test can read refs after the loop lets go.
    struct Timer final : ITimerHandler {
        tresult queryInterface(const TUID iid, void** obj) override {
            if (FUnknown::iid.matches(iid) || ITimerHandler::iid.matches(iid)) {
                *obj = this;
                addRef();
                return kResultOk;
            }
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 addRef() override { return ++refs; }
        uint32 release() override { return --refs; }
        // The third firing unregisters the timer from inside its own callback.
        void onTimer() override {
            if (++fired == 3) loop->unregisterTimer(this);
        }
        int refs = 1, fired = 0;
        IRunLoop* loop = nullptr;
    } timer;
    auto frame = PlugFrame::create();
    timer.loop = frame.get();
    EXPECT_EQ(frame->registerTimer(&timer, 5), kResultOk);
    // Registering adds one reference, which the loop holds while the timer is registered.
    EXPECT_EQ(timer.refs, 2);
    frame->runFor(100);
    // fired stays at 3 for the rest of runFor, so unregistering from inside onTimer stops further
    // calls. The loop's reference is released and no handler remains.
    EXPECT_EQ(timer.fired, 3);
    EXPECT_EQ(timer.refs, 1);
    EXPECT_EQ(frame->handlerCount(), 0u);
}

}  // namespace
