/*
 * Covers the connection-point, sink, class-factory and property-bag helpers. Source is a container
 * with two ConnectionPoint members, one for a custom event interface and one for
 * IPropertyNotifySink. The tests connect DispatchSink and PropertyNotifySink objects to it, fire
 * through its points and check order, cookies and refusals. The class-factory test reads the
 * process-wide live-object count and server lock, which Source joins through its ObjectCounter
 * member.
 */
#include <gtest/gtest.h>

#include "platform/com/classfactory.h"
#include "platform/com/connectionpoint.h"
#include "platform/com/propertybag.h"
#include "platform/com/sinks.h"

namespace varelune::com {
namespace {

// The event interface that both the events point and the DispatchSinks in these tests are made
// for.
constexpr IID kEvents =
    makeGuid(0xf674c77b, 0x2059, 0x4684, 0x8e, 0xde, 0x90, 0x5d, 0x5f, 0x15, 0xaa, 0x86);

// An object with one event interface and property notices.
class Source final : public IConnectionPointContainer {
 public:
  static ComPtr<Source> create() { return ComPtr<Source>::adopt(new Source); }
  HRESULT QueryInterface(const IID &iid, void **object) override {
    if (iid != IUnknown::iid && iid != IConnectionPointContainer::iid) return E_NOINTERFACE;
    *object = static_cast<IConnectionPointContainer *>(this);
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return refs_.add(); }
  std::uint32_t Release() override {
    const auto left = refs_.release();
    if (left == 0) delete this;
    return left;
  }
  HRESULT FindConnectionPoint(const IID &iid, IConnectionPoint **point) override {
    // Each interface id maps to its own member point. Any other id gets no point, and *point is
    // not written.
    ConnectionPoint *found = iid == kEvents                    ? &events
                             : iid == IPropertyNotifySink::iid ? &notices
                                                               : nullptr;
    if (!found) return CONNECT_E_NOCONNECTION;
    // The caller receives a reference it must release, as the ComPtr in the first test does.
    found->AddRef();
    *point = found;
    return S_OK;
  }
  ConnectionPoint events{*this, kEvents};
  ConnectionPoint notices{*this, IPropertyNotifySink::iid};

 private:
  // The private constructor leaves create() as the only way to make a Source.
  Source() = default;
  RefCount refs_;
  // Each live Source counts toward liveObjectCount. This is why making one through the factory
  // raises the count by two, together with the factory itself.
  ObjectCounter counted_;
};

TEST(ConnectionPointTest, EventsReachEverySinkInOrderWithTheirArguments) {
  ComPtr<Source> source = Source::create();
  std::vector<QString> seen;
  auto record = [&](const char *who) {
    return DispatchSink::create(kEvents, [&seen, who](DispId id, const std::vector<Variant> &args) {
      seen.push_back(QStringLiteral("%1 %2 %3 %4")
                         .arg(QLatin1String(who))
                         .arg(id)
                         .arg(args.at(0).lVal())
                         .arg(args.at(1).bstrVal()));
    });
  };
  ComPtr<DispatchSink> first = record("first");
  ComPtr<DispatchSink> second = record("second");
  // A cookie of 0 means refusal, so valid cookies are non-zero and each connection gets its own.
  const std::uint32_t a = connectSink(source.get(), kEvents, first.get());
  const std::uint32_t b = connectSink(source.get(), kEvents, second.get());
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  // fireEvent returns how many sinks it reached, and it calls them in the order they were
  // connected.
  EXPECT_EQ(fireEvent(source->events, 1, {Variant::i4(8880), Variant::bstr(QStringLiteral("m"))}),
            2);
  EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("first 1 8880 m"),
                                        QStringLiteral("second 1 8880 m")}));
  disconnectSink(source.get(), kEvents, a);
  seen.clear();
  // Only the second sink is still connected, so one line is recorded.
  fireEvent(source->events, 1, {Variant::i4(1), Variant::bstr({})});
  EXPECT_EQ(seen.size(), 1u);

  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(source->FindConnectionPoint(kEvents, point.put()), S_OK);
  // A cookie that was already disconnected and one that was never issued are refused alike.
  EXPECT_EQ(point->Unadvise(a), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point->Unadvise(12345), CONNECT_E_NOCONNECTION);
  const IID other = makeGuid(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
  // An interface the container has no point for yields cookie 0.
  EXPECT_EQ(connectSink(source.get(), other, first.get()), 0u);
  IConnectionPoint *none = nullptr;
  EXPECT_EQ(source->FindConnectionPoint(other, &none), CONNECT_E_NOCONNECTION);
}

TEST(ConnectionPointTest, ASinkOfAnotherInterfaceIsRefused) {
  ComPtr<Source> source = Source::create();
  ComPtr<PropertyNotifySink> notices = PropertyNotifySink::create({});
  // The sink is offered for kEvents but serves IPropertyNotifySink, so the connection is refused.
  EXPECT_EQ(connectSink(source.get(), kEvents, notices.get()), 0u);
}

TEST(ConnectionPointTest, ASinkThatDisconnectsWhileCalledStaysValid) {
  ComPtr<Source> source = Source::create();
  std::uint32_t cookie = 0;
  int calls = 0;
  // cookie is captured by reference and assigned only after connecting, so the lambda reads the
  // real cookie when it is called.
  ComPtr<DispatchSink> sink = DispatchSink::create(kEvents, [&](DispId, const auto &) {
    ++calls;
    disconnectSink(source.get(), kEvents, cookie);
  });
  cookie = connectSink(source.get(), kEvents, sink.get());
  sink.reset();  // only the connection holds it now
  // The connection drops its only reference during the call. Firing still reports one sink, and
  // the next fire reaches none.
  EXPECT_EQ(fireEvent(source->events, 1, {}), 1);
  EXPECT_EQ(fireEvent(source->events, 1, {}), 0);
  EXPECT_EQ(calls, 1);
}

TEST(ConnectionPointTest, PropertyNoticesCarryTheDispatchId) {
  ComPtr<Source> source = Source::create();
  std::vector<DispId> changed;
  ComPtr<PropertyNotifySink> sink =
      PropertyNotifySink::create([&](DispId id) { changed.push_back(id); });
  ASSERT_NE(connectSink(source.get(), IPropertyNotifySink::iid, sink.get()), 0u);
  // The dispatch id reaches the sink unchanged.
  notifyPropertyChanged(source->notices, 0x68030005);
  EXPECT_EQ(changed, std::vector<DispId>{0x68030005});
}

TEST(ClassFactoryTest, CreatesRefusesAggregationAndCountsForUnloading) {
  // Other tests may leave objects alive, so counts are compared with this starting value rather
  // than with zero.
  const long before = liveObjectCount();
  {
    ComPtr<ClassFactory> factory =
        ClassFactory::create([]() -> IUnknown * { return Source::create().detach(); });
    ComPtr<IConnectionPointContainer> made;
    ASSERT_EQ(factory->CreateInstance(nullptr, IConnectionPointContainer::iid, made.putVoid()),
              S_OK);
    EXPECT_EQ(liveObjectCount(), before + 2);
    ComPtr<IUnknown> outer = made.as<IUnknown>();
    // A non-null marker shows that a refused creation clears the out pointer.
    void *object = reinterpret_cast<void *>(1);
    EXPECT_EQ(factory->CreateInstance(outer.get(), IUnknown::iid, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    // Source does not answer IDispatch. The count returning to its start below shows that the
    // object made for this call was released again.
    EXPECT_EQ(factory->CreateInstance(nullptr, IDispatch::iid, &object), E_NOINTERFACE);
    // Live objects keep the server from unloading.
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    // The lock outlives the factory. After the scope every object is gone, yet unloading is still
    // refused until the free lockServer(false) below drops the lock.
    factory->LockServer(true);
  }
  EXPECT_EQ(liveObjectCount(), before);
  EXPECT_EQ(canUnloadNow(), S_FALSE);  // still locked
  lockServer(false);
  // S_OK is expected only when the test started with no live objects.
  if (before == 0) {
    EXPECT_EQ(canUnloadNow(), S_OK);
  }
}

TEST(PropertyBagTest, ReadsInTheWantedTypeAndKeepsItsTextForm) {
  ComPtr<PropertyBag> bag = PropertyBag::create();
  ASSERT_EQ(bag->Write(QStringLiteral("CDDBIfc"), Variant::i4(3)), S_OK);
  ASSERT_EQ(bag->Write(QStringLiteral("Path"), Variant::bstr(QStringLiteral("a\tb\\c\nd"))), S_OK);
  ASSERT_EQ(bag->Write(QStringLiteral("Flag"), Variant::boolean(true)), S_OK);
  // A missing variant cannot be stored, but the attempt is still listed in writeLog below.
  EXPECT_EQ(bag->Write(QStringLiteral("Bad"), Variant::missing()), DISP_E_BADVARTYPE);

  Variant asText = Variant::bstr({});
  // Names are matched without regard to case, and Read converts to the type of the variant passed
  // in, so the stored 3 comes back as "3".
  ASSERT_EQ(bag->Read(QStringLiteral("cddbifc"), &asText), S_OK);
  EXPECT_EQ(asText, Variant::bstr(QStringLiteral("3")));
  Variant asNumber = Variant::i4(0);
  // Text that is not a number cannot be read into an I4.
  EXPECT_EQ(bag->Read(QStringLiteral("Path"), &asNumber), DISP_E_TYPEMISMATCH);
  Variant missing;
  EXPECT_EQ(bag->Read(QStringLiteral("Nothing"), &missing), E_INVALIDARG);

  // The text form keeps tab, backslash and newline in values, so the copy has the same names, in
  // the same order, with equal values.
  ComPtr<PropertyBag> copy = PropertyBag::fromText(bag->toText());
  EXPECT_EQ(copy->names(), bag->names());
  for (const QString &name : bag->names()) EXPECT_EQ(copy->value(name), bag->value(name));
  EXPECT_EQ(bag->writeLog(), (QStringList{QStringLiteral("CDDBIfc"), QStringLiteral("Path"),
                                          QStringLiteral("Flag"), QStringLiteral("Bad")}));
}

}  // namespace
}  // namespace varelune::com
