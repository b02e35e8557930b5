// Registers the lookup control library in the user's COM registration store
// (or $VARELUNE_COM_REGISTRY), as the setup does: regdiscora [-u] library.
#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

#include "platform/com/create.h"
#include "platform/com/registry.h"

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  // Every "-u", wherever it stands, is removed, so exactly one argument, the library, must remain.
  const bool unregister = args.removeAll(QStringLiteral("-u")) > 0;
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: regdiscora [-u] libDiscora.so\n");
    return 2;
  }
  // Failure exits with 1 and success with 0, both apart from the usage error's 2.
  const varelune::com::HRESULT hr = varelune::com::registerLibrary(args[0], unregister);
  if (varelune::com::failed(hr)) {
    const QString why = varelune::com::lastLibraryError();
    // The HRESULT is printed in hex, and the library's own error text is appended only when it is
    // not empty.
    std::fprintf(stderr, "regdiscora: %s of %s failed (0x%08x)%s%s\n",
                 unregister ? "unregistration" : "registration", qPrintable(args[0]),
                 static_cast<unsigned>(hr), why.isEmpty() ? "" : ": ", qPrintable(why));
    return 1;
  }
  // Success names the store the library was written to.
  std::printf("%s %s in %s\n", unregister ? "unregistered" : "registered", qPrintable(args[0]),
              qPrintable(varelune::com::RegistryStore::defaultPath()));
  return 0;
}
