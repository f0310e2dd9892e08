#pragma once
// What the SAS module needs of the station's GUI: whether the operator menu (or one of its
// sub-panels) is on screen, when the station is not idle for the host's transfers. The station's
// GUI module implements it; the module finds it as the application's GUI module.
class ISASOperatorMenu {
public:
    virtual ~ISASOperatorMenu() = default;
    // Channel thread; read without the GUI lock (a late answer costs one refused request).
    virtual bool IsOperatorMenuShown() = 0;
};
