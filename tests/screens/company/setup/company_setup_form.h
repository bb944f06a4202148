#pragma once
// A company set-up form that passes every check of a save.
#include "fakes/utf8_text.h"
#include "screens/company/setup/company_setup_state.h"

namespace orvanta::test {

inline void fillSavableSetupForm(CompanySetupState& st) {
    st.setName(s("Shree Traders"));
    st.setStreet(s("12 mall road"));
    st.setPan(s("ABCPT1234K"));
    st._pincodeController = s("141001");
    st._stateController = s("Punjab");
    st.setMobile(s("9876543210"));
}

}  // namespace orvanta::test
