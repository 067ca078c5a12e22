/*
 * Builds the two pages the viewer can show without a template file: the built-in indicator
 * template and the message page. The template is made once, on first use, and the same text is
 * returned for the rest of the program's life. Its link bar uses the viewer's special link
 * prefixes, and its three tool marks are swapped for the sibling programs' file names. The message
 * page puts the picture chosen by `fetching` above the escaped message.
 */
#include "dashboard/viewer/VisorPages.h"

#include "dashboard/template/HtmlText.h"
#include "dashboard/viewer/SiblingPrograms.h"

namespace kv::dashboard {

namespace {

// Each "@...@" mark appears exactly once in the text below, and `put` replaces only its first
// occurrence. A mark that is not in the text would make find return npos, and replace would then
// throw std::out_of_range.
std::string makeBuiltInTemplate()
{
    // Lines end in "\r\n". The group and item markers and the "<#...>" field tags are left for the
    // template rendering to expand. The value cell's class includes "<#ResultadoTipo>", so the
    // ".NUMERO" and ".FECHA" rules apply by value type. The date tag carries its display format
    // after the semicolon.
    std::string page =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
        "<html>\r\n<head>\r\n<title>TABLERO DEL WEBMASTER</title>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\r\n"
        "<style type=\"text/css\">\r\n"
        // The narrower faces first: the panel is narrow, and its words and figures are never cut.
        "body { font-family: Arial, Helvetica, sans-serif; margin: 0px; background-color: #FFFFFF; }\r\n"
        ".referencia { background-color: #DDDDDD; font-size: small; }\r\n"
        ".empresa { font-weight: bold; background-color: #C0C0C0; }\r\n"
        ".items { width: 100%; }\r\n"
        ".enlaces { font-size: small; }\r\n"
        ".valor { font-weight: bold; color: #0000CC; }\r\n"
        ".fecha { font-size: x-small; color: #808080; }\r\n"
        // A figure or a date (the value cell is classed by the value's type) keeps to one line:
        // a narrow panel scrolls sideways rather than split one; text values wrap between words.
        ".NUMERO, .FECHA, .fecha { white-space: nowrap; }\r\n"
        "</style>\r\n</head>\r\n<body>\r\n"
        "<table class=\"enlaces\" width=\"100%\" cellspacing=\"0\" cellpadding=\"2\"><tr><td>"
        "<a href=\"FONTSIZE:-\"><font size=\"1\">A</font></a> "
        "<a href=\"FONTSIZE:+\"><font size=\"4\">A</font></a> "
        "<a href=\"EXECBR:@CONFIG@\">Configuraci&oacute;n</a> "
        "<a href=\"EXECBR:@ADMIN@\">Administrar</a> "
        "<a href=\"EXEC:@VIEWER@\">Visor</a> "
        "<a href=\"CMD:ACTUALIZAR\">Actualizar</a>"
        "</td></tr></table>\r\n"
        "<--INICIO GRUPO-->\r\n"
        "<table class=\"items\" width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">\r\n"
        "<tr><td class=\"empresa\" colspan=\"3\" bgcolor=\"#C0C0C0\"><b><#NombrePanel></b></td></tr>\r\n"
        "<--INICIO ITEM-->\r\n"
        "<tr><td width=\"12\"><b><small><#VARIACION></small></b></td>"
        "<td><b><#NOMBREINDICADOR></b></td>"
        "<td class=\"valor <#ResultadoTipo>\" align=\"right\"><b><font color=\"#0000CC\"><#VALOR></font></b></td></tr>\r\n"
        "<tr><td></td><td class=\"fecha\" colspan=\"2\"><font size=\"1\" color=\"#808080\">"
        "<#fechahorafinalizacionejecucion;dd/mm/yyyy hh:NN:ss></font></td></tr>\r\n"
        "<--FIN ITEM-->\r\n"
        "</table>\r\n"
        "<--FIN GRUPO-->\r\n"
        "<table class=\"referencia\" width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" bgcolor=\"#DDDDDD\"><tr><td>"
        "<small><b>Referencia:</b> A = Aument&oacute;, D = Disminuy&oacute;, S = Se mantuvo el valor, "
        "F = Fall&oacute; la ejecuci&oacute;n</small></td></tr></table>\r\n"
        "</body>\r\n</html>\r\n";
    // Replaces the mark in place in `page`, which the lambda captures by reference, so the three
    // calls below edit the one string that is returned.
    const auto put = [&page](std::string_view mark, std::string_view name) {
        page.replace(page.find(mark), mark.size(), name);
    };
    put("@CONFIG@", kConfigurationTool);
    put("@ADMIN@", kAdministrationTool);
    put("@VIEWER@", kDashboardViewerTool);
    return page;
}

} // namespace

const std::string& builtInTemplate()
{
    // A function-local static: built on the first call only, with initialization guarded by the
    // language, and every caller gets a reference to the same string.
    static const std::string page = makeBuiltInTemplate();
    return page;
}

std::string messagePage(std::string_view message, bool fetching)
{
    // The picture's src is a bare file name, so it is found relative to the folder the page is
    // loaded with.
    std::string page = "<html><head><title>Desconectado</title></head><body><center><br><img src=\"";
    page += fetching ? kFetchingPicture : kFailurePicture;
    page += "\" width=\"64\" height=\"64\" alt=\"Tablero de control\"><br>"
            "<font face=\"Arial, Helvetica, sans-serif\" size=\"-1\" color=\"#660000\">";
    // Escaped so that a message containing "<" or "&" shows as text rather than becoming markup.
    appendEscapedHtml(page, message);
    page += "</font></center></body></html>";
    return page;
}

} // namespace kv::dashboard
