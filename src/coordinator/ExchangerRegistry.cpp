/*
 * Makes a new exchanger object for each source kind through one static factory, which
 * SystemExchangers returns. Several kinds share one exchanger type: Firefox2, Netscape and
 * SeaMonkey share one, and the Chromium-family kinds share another that is handed the browser's
 * name. Any other kind raises an Error.
 */
#include "coordinator/ExchangerRegistry.h"

#include "base/Error.h"
#include "exchange/db/untFirefox3.h"
#include "exchange/db/untSafari.h"
#include "exchange/files/untChromium.h"
#include "exchange/files/untFirefox2.h"
#include "exchange/files/untIE.h"
#include "exchange/files/untOpera.h"

#include <string>

namespace quillary {

namespace {

class Exchangers final : public ExchangerFactory {
public:
  std::unique_ptr<Exchanger> Make(SourceKind kind) const override {
    switch (kind) {
    case SourceKind::InternetExplorer:
      return std::make_unique<TIEObj>();
    case SourceKind::Firefox2:
    case SourceKind::Netscape:
    case SourceKind::SeaMonkey:
      return std::make_unique<TFirefox2Ojb>();
    case SourceKind::Firefox3:
      return std::make_unique<TFirefox3Ojb>();
    case SourceKind::Opera:
      return std::make_unique<TOperaOjb>();
    case SourceKind::Safari:
      return std::make_unique<TSafariOjb>();
    case SourceKind::Chrome:
    case SourceKind::Chromium:
    case SourceKind::Edge:
    case SourceKind::Brave:
    case SourceKind::Vivaldi:
      // One class serves all five kinds; only the name from BrowserNameOf tells them apart.
      return std::make_unique<TChromiumOjb>(std::string(BrowserNameOf(kind)));
    case SourceKind::BackupFile:
      // BackupFile has no exchanger. It leaves the switch and reaches the error, as does any value
      // not listed here.
      break;
    }
    throw Error("No exchanger serves the source kind " + std::to_string(IndexOf(kind)) + ".");
  }
};

} // namespace

const ExchangerFactory& SystemExchangers() {
  // A function-local static, built once on the first call; the reference returned stays valid for
  // the rest of the program.
  static const Exchangers exchangers;
  return exchangers;
}

} // namespace quillary
