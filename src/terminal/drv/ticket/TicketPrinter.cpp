/*
 * Gives both printer models one set of calls, so the code above need not know which driver is
 * running. Creation picks the driver, and every later call goes through On, which forwards it to
 * the one that exists or returns a fixed answer for a null handle.
 */
#include "drv/ticket/TicketPrinter.h"

#include "drv/ticket/IthacaDriver.h"

namespace ticketdrv {

// Once PrinterCreate has returned it, exactly one of the two handles is set; On relies on this
// when it takes a null gen2 to mean Ithaca.
class TicketPrinter {
public:
    Gen2Handle gen2 = nullptr;
    IthacaHandle ithaca = nullptr;
};

namespace {
// The driver's answer, or none for a null handle.
template <class R, class G, class I>
R On(PrinterHandle h, R none, G gen2, I ithaca)
{
    if (!h) return none;
    return h->gen2 ? gen2(h->gen2) : ithaca(h->ithaca);
}
} // namespace

PrinterHandle PrinterCreate(PrinterModel model, const std::string& port, int baud, bool uploadTemplates,
                            const PrinterCodes& codes)
{
    auto* printer = new TicketPrinter;
    // uploadTemplates matters to the GEN2 only, and any other model value selects the Ithaca
    // driver.
    if (model == PrinterModel::Gen2) printer->gen2 = Gen2Create(port, baud, uploadTemplates, codes);
    else printer->ithaca = IthacaCreate(port, baud, codes);
    if (printer->gen2 || printer->ithaca) return printer;
    // Without a driver the wrapper is freed, so a non-null handle always has one behind it.
    delete printer;
    return nullptr;
}

void PrinterDestroy(PrinterHandle handle)
{
    if (!handle) return;
    // One of these two handles is null each time, so both destroy functions have to accept null.
    Gen2Destroy(handle->gen2);
    IthacaDestroy(handle->ithaca);
    delete handle;
}

int PrinterPrint(PrinterHandle h, const ticket::TicketFields& f)
{
    return On(h, -1, [&](Gen2Handle g) { return Gen2Print(g, f); }, [&](IthacaHandle i) { return IthacaPrint(i, f); });
}

// The name is pasted onto all three prefixes, so a getter listed here needs a Gen2 and an Ithaca
// function of that name, both returning Type.
#define STATION_PRINTER_GETTER(Name, Type, None)                                                                     \
    Type Printer##Name(PrinterHandle h) { return On(h, Type(None), Gen2##Name, Ithaca##Name); }
STATION_PRINTER_GETTER(IsReady, bool, false)
STATION_PRINTER_GETTER(IsHeadUp, bool, false)
STATION_PRINTER_GETTER(IsChassisOpen, bool, false)
STATION_PRINTER_GETTER(IsPaperLow, bool, false)
STATION_PRINTER_GETTER(IsPaperLoaded, bool, false)
STATION_PRINTER_GETTER(TakeTicketPrinted, bool, false)
STATION_PRINTER_GETTER(IsBusy, bool, false)
STATION_PRINTER_GETTER(IsPaperJam, bool, false)
STATION_PRINTER_GETTER(GetLastTicket, std::string, "")
#undef STATION_PRINTER_GETTER

} // namespace ticketdrv
