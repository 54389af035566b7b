# The Debian package: scripts/package.sh configures a build without tests and benchmarks and runs cpack, which
# installs by the rules above under /usr and gives yuanwangbu_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME yuanwangbu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "缘网簿 <yuanwangbu@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "我的缘网簿：个人人际关系数据库")
set(CPACK_PACKAGE_DESCRIPTION
    "亲人、朋友、同事和客户都在一棵关系树上，可以记录联系方式、资料、评估、客户档案和事务提醒。\n数据库文件（.edb）可以设置密码，整个文件加密保存。")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries are found by dpkg-shlibdeps (Qt's SVG plugins come with libqt6svg6). The menu, icon and
# MIME caches are renewed by the triggers of desktop-file-utils, hicolor-icon-theme and shared-mime-info.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk, xdg-utils, hicolor-icon-theme, desktop-file-utils")
include(CPack)
