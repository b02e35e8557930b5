// A host that knows the lookup control only by its ProgID and the
// registration store: creates it, initialises it as a form does, calls it by
// name and dispatch id, listens to its event, and lets it go.
#include <cstdio>

#include <QCoreApplication>

#include "platform/com/classfactory.h"
#include "platform/com/create.h"
#include "platform/com/dispatchcall.h"
#include "platform/com/propertybag.h"
#include "platform/com/sinks.h"

using namespace varelune::com;

namespace {

void print(const char *name, const CallResult &r) {
  std::printf("%s hr=0x%08x %s\n", name, static_cast<unsigned>(r.hr),
              qPrintable(r.value.describe()));
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  HRESULT hr = S_OK;
  ComPtr<IDispatch> control = createByProgId<IDispatch>(QStringLiteral("DiscoraLib.Discora"), &hr);
  if (!control) {
    std::printf("create hr=0x%08x %s\n", static_cast<unsigned>(hr), qPrintable(lastLibraryError()));
    return 1;
  }
  std::printf("created\n");
  ComPtr<IPersistPropertyBag> persist = control.as<IPersistPropertyBag>();
  ComPtr<PropertyBag> formData = PropertyBag::create();
  formData->Write(QStringLiteral("CDDBIfc"), Variant::i4(0));
  formData->Write(QStringLiteral("CDDBMode"), Variant::i4(1));
  std::printf("load hr=0x%08x\n",
              static_cast<unsigned>(persist ? persist->Load(formData.get()) : E_NOINTERFACE));

  const DispId calMediaId = idOfName(control.get(), QStringLiteral("CalMediaID"));
  std::printf("CalMediaID id=0x%08x\n", static_cast<unsigned>(calMediaId));
  print("CalMediaID",
        getProperty(control.get(), calMediaId, {Variant::bstr(QStringLiteral("150 15150 30150"))}));
  std::int16_t seconds = 3725;
  print("SecondsToTimeString", callMethod(control.get(), 0x6003001f, {Variant::refI2(&seconds)}));
  print("CDDBMode", getProperty(control.get(), 0x68030003));
  print("PutCDDBInterface", putProperty(control.get(), 0x68030004, Variant::i2(3)));
  print("CDDBInterface", getProperty(control.get(), 0x68030004));
  print("GetTrackName", getProperty(control.get(), 0x68030014));

  // The event interface's id as the registry names it is not needed: the
  // host's sink answers to the id it was made for.
  const IID events = *Guid::fromString(QStringLiteral("{5A6BCE95-9A65-41E1-AAAB-BD85506BFCF8}"));
  ComPtr<DispatchSink> sink =
      DispatchSink::create(events, [](DispId id, const std::vector<Variant> &args) {
        std::printf("event %d %s %s\n", id, qPrintable(args.at(0).describe()),
                    qPrintable(args.at(1).describe()));
      });
  const std::uint32_t cookie = connectSink(control.get(), events, sink.get());
  std::printf("connected %s\n", cookie ? "yes" : "no");
  print("GetServerSites", callMethod(control.get(), 0x60030021));
  disconnectSink(control.get(), events, cookie);

  persist.reset();
  control.reset();
  freeUnusedLibraries();
  std::printf("released\n");
  return 0;
}
