namespace scheduling_placeholder {}
