// The desktop itself: the program comes up on it and goes at its Exit.
#include <gtest/gtest.h>

#include "desktop/DesktopProgram.h"

TEST(Desktop, ProgramMapsItsMainWindowAndEndsAtExit) {
    DesktopSession session;
    SKIP_WITHOUT_DESKTOP(session);
    DesktopProgram program(session);
    ASSERT_NE(program.main(), 0u) << ProgramRun::ReadAll(program.run().err);
    EXPECT_TRUE(session.Mapped(program.main()));
    EXPECT_TRUE(program.Exit());
}
