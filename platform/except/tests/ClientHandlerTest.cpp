// The launcher's exception handler: the result goes to the display callback, or to a message box.

#include "platform/app/TKvSystemInfo.h"
#include "platform/except/THandlerClientException.h"
#include "platform/except/tests/DriverTestSupport.h"

namespace kv::excepttest {
namespace {

// Both a form and a window control, so the handler takes its caption and handle 77 and calls both
// help setters. The starting values -1 and "sin tocar" show whether the setters ran.
struct FormSender final : TExceptionSender {
    bool IsForm() const override { return true; }
    bool IsWindowControl() const override { return true; }
    std::string Caption() const override { return "Clientes"; }
    WindowHandle Handle() const override { return 77; }
    void SetHelpContext(std::int32_t context) override { helpContext = context; }
    void SetHelpFile(const std::string& file) override { helpFile = file; }
    std::int32_t helpContext = -1;
    std::string helpFile = "sin tocar";
};

// One recorded call to the message box callback.
struct Box {
    WindowHandle window;
    std::string text, caption;
    int style;
};

class ClientHandler : public DriverTest {
protected:
    ClientHandler()
    {
        handler.Key = kKey;
        handler.User = "ana";
        handler.Company = "ACME";
        handler.RecordEventT = true;
        // Records each box and answers button 1, so no real window is needed; OnBringToFront only
        // records the window it was given.
        handler.OnMessageBox = [this](WindowHandle w, const std::string& text, const std::string& caption, int style) {
            boxes.push_back({w, text, caption, style});
            return 1;
        };
        handler.OnBringToFront = [this](WindowHandle w) { raised.push_back(w); };
    }
    THandlerClientException handler;
    FormSender form;
    std::vector<Box> boxes;
    std::vector<WindowHandle> raised;
};

TEST_F(ClientHandler, ShowsTheResultThroughTheCallback)
{
    std::vector<TVarResult> shown;
    handler.OnShowResult = [&](THandlerClientException& sender, const TVarResult& r) {
        EXPECT_EQ(&sender, &handler);
        shown.push_back(r);
    };
    // Counts the existing lines so only the lines this failure adds are checked.
    const auto before = logLines(kProcessLog).size();
    // EConvertError maps to code 17.
    handler.HandleException(&form, EConvertError("'x' is not a valid integer value"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].ErrorCode, 17);
    EXPECT_EQ(shown[0].Component, "Clientes") << "the form's caption";
    EXPECT_EQ(shown[0].Method, "");
    // The sentinels were overwritten with 0 and "", so both setters ran even though the result
    // carries no help.
    EXPECT_EQ(form.helpContext, 0);
    EXPECT_EQ(form.helpFile, "");
    EXPECT_TRUE(boxes.empty());
    const auto lines = logLines(kProcessLog);
    // Both added lines carry the machine id as terminal, the second tagged T_MNSJ because
    // RecordEventT is set.
    ASSERT_EQ(lines.size(), before + 2) << "the entry line and the message line";
    EXPECT_NE(lines[before].find("Terminal: " + TKvSystemInfo::GetMachineId()), std::string::npos);
    EXPECT_NE(lines[before + 1].find(" | T_MNSJ | Terminal: " + TKvSystemInfo::GetMachineId()), std::string::npos);
    // UseProcessLog is true in the handler, so nothing reaches the registration server.
    EXPECT_TRUE(registrar.calls.empty()) << "the client logs, it does not register";
}

TEST_F(ClientHandler, WithoutACallbackOrWhenItFailsAMessageBoxShowsIt)
{
    // The first call has no display callback and the second has one that throws, so both end in
    // the standard box.
    handler.HandleException(&form, EConvertError("x"));
    handler.OnShowResult = [](THandlerClientException&, const TVarResult&) { throw Exception("pantalla"); };
    handler.HandleException(&form, EConvertError("x"));
    ASSERT_EQ(boxes.size(), 2u);
    for (const Box& box : boxes) {
        EXPECT_EQ(box.window, 77u);
        EXPECT_EQ(box.text, "Un valor no pudo convertirse al tipo requerido.");
        EXPECT_EQ(box.caption, "Atención");
        // Error type 16 plus system modal; there is no help bit because the help context is 0.
        EXPECT_EQ(box.style, 16 + 0x1000);
    }
    // The form's window was raised once before each box.
    EXPECT_EQ(raised, (std::vector<WindowHandle>{77, 77}));
}

TEST_F(ClientHandler, IgnoresAbortsAndSaysSoWhenItFails)
{
    const auto before = logLines(kProcessLog).size();
    // Aborts are dropped before conversion, so neither a box nor a log line appears.
    handler.HandleException(&form, EAbort("silencio"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(logLines(kProcessLog).size(), before) << "nothing logged";

    handler.Key = "";   // "NOHAYLLAVE": the service fails to resolve it
    // Makes the system-information service fail, so the conversion raises and the handler falls
    // back to its fixed box.
    sysinfo.set("servers 2", "SysInfoException=servicio detenido\r\n");
    // A null sender leaves the window at 0, and the fixed box uses only the task-modal style.
    handler.HandleException(nullptr, EConvertError("x"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Fallo en GenerarVResult");
    EXPECT_EQ(boxes[0].caption, "UhandlerClientException");
    EXPECT_EQ(boxes[0].style, 0x2000);
    EXPECT_EQ(boxes[0].window, 0u);
}

} // namespace
} // namespace kv::excepttest
