/*
 * Logs the detail of a failure and sends the client only the caller's text.
 */
#include "Failure.h"

#include "JsonFields.h"

#include <iostream>
#include <string>

void answerFailure(const httplib::Request &req, httplib::Response &res, int status, std::string_view text,
                   std::exception_ptr cause) {
    std::string detail = "no detail";
    try {
        // An exception_ptr can only be read by throwing it again; a null one must not be rethrown,
        // so it keeps "no detail".
        if (cause) std::rethrow_exception(cause);
    } catch (const std::exception &e) {
        detail = e.what();
    } catch (...) {
        detail = "an exception that is not a std::exception";
    }
    std::cerr << "lumetto-standin: " << req.method << ' ' << req.path << ": " << detail << std::endl;
    res.status = status;
    res.set_content(Json{{"error", std::string(text)}}.dump(), "application/json");
}
