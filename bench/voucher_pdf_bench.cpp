// Rendering a printed sale bill to PDF bytes: an 8-line bill with a 600 x 600 PNG logo and the
// UPI QR code, and a 300-line bill over several pages.
#include <benchmark/benchmark.h>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include "documents/voucher_pdf_layout.h"

using namespace orvanta;

namespace {

// Times the rendering of a made-up bill to PDF bytes, for a short bill and a long one. bill()
// fills the input with totals that agree with its lines, and renderBill() prepares that input and
// the logo file once, so that the loop measures the rendering alone.
VoucherPdfInput bill(int lines, const QString& logo) {
    VoucherPdfInput in;
    in.companyName = QStringLiteral("Shree Ganesh & Sons (P) Ltd.");
    in.companyAddress = QStringLiteral("12 Mall Road\nModel Town, Ludhiana, Punjab-141001");
    in.companyGstin = QStringLiteral("03AAACS1234A1Z5");
    in.companyUpiId = QStringLiteral("shreeganesh@okbank");
    in.logoPath = logo;
    in.bankDetails = {{QStringLiteral("bank_name"), QStringLiteral("Punjab Bank")}};
    in.termsAndConditions = {QStringLiteral("Goods once sold will not be taken back.")};
    in.voucherNo = QStringLiteral("OV/Sales/0012");
    in.partyName = QStringLiteral("Sharma Stores");
    in.extraCharges = {{QStringLiteral("Freight"), 100.0}};
    for (int i = 0; i < lines; ++i) {
        InvoiceItemModel m;
        m.itemName = QStringLiteral("Item %1").arg(i + 1);
        m.hsnCd = QString::number(1001 + i % 7);
        m.uqcCode = QStringLiteral("NOS");
        m.quantity = 2;
        m.rate = 100;
        m.gstRate = 18;
        m.cgstAmount = m.sgstAmount = 18;
        in.items.push_back(m);
    }
    // A line is 2 x 100 = 200 with 18 + 18 tax; the freight adds 100 with 9 + 9. Eight lines give
    // a subtotal of 1700, 153 for each tax and a grand total of 2006.
    in.subTotal = lines * 200 + 100;
    in.cgstTotal = in.sgstTotal = lines * 18 + 9;
    in.grandTotal = in.subTotal + 2 * in.cgstTotal;
    return in;
}

void renderBill(benchmark::State& state, int lines) {
    // The folder is removed when `dir` goes out of scope, so it has to live until the last render
    // has finished with the logo path.
    QTemporaryDir dir;
    QImage logo(600, 600, QImage::Format_ARGB32);
    // A QImage made from a size holds uninitialised pixels until it is filled.
    logo.fill(QColor(27, 77, 62));
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    logo.save(path);
    const VoucherPdfInput in = bill(lines, path);
    for (auto _ : state) benchmark::DoNotOptimize(VoucherPdfLayout::render(in).bytes);
}

void BM_EightLineBill(benchmark::State& state) {
    renderBill(state, 8);
}
void BM_ThreeHundredLineBill(benchmark::State& state) {
    renderBill(state, 300);
}
BENCHMARK(BM_EightLineBill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeHundredLineBill)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plug-in while QGuiApplication is constructed, so this must come first.
    // "offscreen" lets the program run without a display, and a value already set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
