// Resource names and control ids of the plug-in's dialogs.
#pragma once

// "Export Pages"
#define IDD_EXPORT_PAGES 103
#define IDC_EXPORT_FROM 1003
#define IDC_EXPORT_RANGE_ALL 1005
#define IDC_EXPORT_RANGE_CURRENT 1006
#define IDC_EXPORT_RANGE_FROM_TO 1007
#define IDC_EXPORT_TO 1008
#define IDC_EXPORT_COMPRESS 1014
#define IDC_EXPORT_FORMAT 1015
#define IDC_EXPORT_FORMAT_LABEL 1018
#define IDC_EXPORT_FROM_LABEL 1021
#define IDC_EXPORT_TO_LABEL 1022
#define IDC_EXPORT_RANGE_GROUP 1023
#define IDC_EXPORT_OPTION_GROUP 1024

// The progress dialog, a template named by a string.
#define IDD_COUNTER "DG_COUNTER"
#define IDC_COUNTER_PROGRESS 1000
#define IDC_COUNTER_CAPTION 1004

// The About box
#define IDD_ABOUT 105
#define IDC_ABOUT_LINK 1009
#define IDC_ABOUT_EDITION 1016
#define IDC_ABOUT_PRODUCT 1017

// The hand shown over the About box's link: a cursor group, and the id of its
// one image.
#define IDC_HAND_CURSOR 108
#define IDC_HAND_CURSOR_IMAGE 1

// The maker's web page, which the About box shows and its link opens.
#define ORVANE_WEB_ADDRESS "https://orvane.example.com/"
#define ORVANE_EDITION "Professional"
#define ORVANE_PRODUCT_LABEL "Orvane"
#define ORVANE_ABOUT_CAPTION "About Orvane " ORVANE_VERSION   // the version from the build
