namespace setup_placeholder {}
