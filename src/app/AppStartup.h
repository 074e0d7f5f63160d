#pragma once

// Start-up shared by main() and the tests, so that tests run the same set-up that users get.
namespace AppStartup {
void configureApplication();
}
